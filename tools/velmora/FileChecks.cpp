/*
 * Asks the file system what a path leads to, following symbolic links. isSameFile compares the
 * paths first and then the identities that identityOf fetches; whyNotARegularFile names the kind
 * of a file that is not regular. Neither keeps state, so an answer holds only for the moment of
 * the call.
 */
#include "FileChecks.h"

#if defined(_WIN32)
 #include <windows.h>
#else
 #include <sys/stat.h>
#endif

namespace velmora::cli
{
namespace
{
#if defined(_WIN32)
struct FileIdentity
{
    DWORD volume = 0, indexHigh = 0, indexLow = 0;
    bool operator== (const FileIdentity& o) const { return volume == o.volume && indexHigh == o.indexHigh && indexLow == o.indexLow; }
};

bool identityOf (const juce::File& file, FileIdentity& identity)
{
    // FILE_FLAG_BACKUP_SEMANTICS opens folders too; no access right is needed to read the ID.
    const auto handle = CreateFileW (file.getFullPathName().toWideCharPointer(), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info {};
    const bool ok = GetFileInformationByHandle (handle, &info) != 0;
    CloseHandle (handle);
    // Filled even when the query failed, then from the zeroed info, so callers must go by the
    // result.
    identity = { info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow };
    return ok;
}
#else
struct FileIdentity
{
    dev_t device {};
    ino_t inode {};
    bool operator== (const FileIdentity& o) const { return device == o.device && inode == o.inode; }
};

bool identityOf (const juce::File& file, FileIdentity& identity)
{
    struct stat info {};
    // stat, unlike lstat, follows a symbolic link, so a link gets the device and inode of its
    // target.
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return false;
    identity = { info.st_dev, info.st_ino };
    return true;
}
#endif
} // namespace

juce::String whyNotARegularFile (const juce::File& file)
{
    if (file.isDirectory())
        return "a folder";
#if ! defined(_WIN32)
    struct stat info {};
    // A failed stat, as for a missing path, gives the same empty answer as a regular file.
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || S_ISREG (info.st_mode))
        return {};
    if (S_ISFIFO (info.st_mode))
        return "a named pipe (FIFO)";
    if (S_ISSOCK (info.st_mode))
        return "a socket";
    if (S_ISCHR (info.st_mode) || S_ISBLK (info.st_mode))
        return "a device";
    return "not a regular file";
#else
    return {};
#endif
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    // Equal paths match without an identity, the only way a missing file can be the same as
    // another.
    if (a == b)
        return true;
    FileIdentity first, second;
    return identityOf (a, first) && identityOf (b, second) && first == second;
}
} // namespace velmora::cli
