#include "FileSystemCalls.h"

#if defined(_WIN32)
 #include <windows.h>
#else
 #include <cerrno>
 #include <csignal>
 #include <cstring>
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace velmora::cli
{
#if defined(_WIN32)
juce::String lastSystemError()
{
    wchar_t text[512] = {};
    FormatMessageW (FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(),
                    MAKELANGID (LANG_NEUTRAL, SUBLANG_DEFAULT), text, 511, nullptr);
    return juce::String (text).trim();
}

bool moveFile (const juce::File& from, const juce::File& to, bool replace, bool& alreadyExists, juce::String& error)
{
    alreadyExists = false;
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists, at the moment of the move.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (MoveFileExW (from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer(), flags) != 0)
        return true;
    const auto code = GetLastError();
    alreadyExists = code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS;
    error = lastSystemError();
    return false;
}

bool syncFolder (const juce::File&) { return true; }

int currentProcessId() { return (int) GetCurrentProcessId(); }

bool processIsRunning (int processId)
{
    const auto process = OpenProcess (PROCESS_QUERY_LIMITED_INFORMATION, FALSE, (DWORD) processId);
    if (process == nullptr)
        return GetLastError() != ERROR_INVALID_PARAMETER; // no such process
    DWORD code = 0;
    const bool running = GetExitCodeProcess (process, &code) == 0 || code == STILL_ACTIVE;
    CloseHandle (process);
    return running;
}
#else
juce::String lastSystemError() { return juce::String (std::strerror (errno)); }

bool moveFile (const juce::File& from, const juce::File& to, bool replace, bool& alreadyExists, juce::String& error)
{
    alreadyExists = false;
    const auto source = from.getFullPathName().toStdString(), target = to.getFullPathName().toStdString();
    if (! replace)
    {
        // link() fails with EEXIST when the target exists, at the moment of the link: nothing
        // that appeared meanwhile is replaced. File systems without hard links fall back to a
        // check just before the rename.
        if (::link (source.c_str(), target.c_str()) == 0)
        {
            ::unlink (source.c_str());
            return true;
        }
        if (errno == EEXIST || to.exists())
        {
            alreadyExists = true;
            error = std::strerror (EEXIST);
            return false;
        }
    }
    if (::rename (source.c_str(), target.c_str()) == 0)
        return true;
    error = lastSystemError();
    return false;
}

bool syncFolder (const juce::File& folder)
{
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync (fd) == 0 || errno == EINVAL; // some file systems cannot sync a folder
    ::close (fd);
    return ok;
}

int currentProcessId() { return (int) ::getpid(); }

bool processIsRunning (int processId)
{
    return processId > 0 && (::kill ((pid_t) processId, 0) == 0 || errno == EPERM);
}
#endif
} // namespace velmora::cli
