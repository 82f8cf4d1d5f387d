/*
 * Gives the preset code guarded file access: a bounded read of regular files, and a temporary file
 * to write before replacing a target. The reader relies on isRegularFile before it opens anything.
 */
#include "StoredFiles.h"

#include <filesystem>
#include <system_error>

namespace velmora
{
namespace
{
std::filesystem::path pathOf (const juce::File& file)
{
   #if JUCE_WINDOWS
    return std::filesystem::path (file.getFullPathName().toWideCharPointer());
   #else
    return std::filesystem::path (file.getFullPathName().toStdString()); // UTF-8, the native encoding
   #endif
}
} // namespace

bool isRegularFile (const juce::File& file)
{
    if (file == juce::File())
        return false;

    // Passing an error code keeps status from throwing; a missing file then simply counts as not
    // regular.
    std::error_code error;
    return std::filesystem::is_regular_file (std::filesystem::status (pathOf (file), error));
}

std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, std::size_t maxBytes)
{
    // Checked before opening: opening a FIFO waits for a writer, and a device never ends.
    if (! isRegularFile (file))
        return std::nullopt;

    std::error_code error;
    const auto size = std::filesystem::file_size (pathOf (file), error);
    if (error || size > maxBytes)
        return std::nullopt;

    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return std::nullopt;

    juce::MemoryBlock content;
    char buffer[16384];
    while (content.getSize() <= maxBytes)
    {
        // Asks for up to one byte beyond the limit, so a file that grew after the size check is
        // noticed. With maxBytes 20000, the reads ask for 16384 and then 3617 bytes; 20001 in
        // total means refusal.
        const auto wanted = juce::jmin (sizeof (buffer), maxBytes + 1 - content.getSize());
        const auto got = in.read (buffer, (int) wanted);
        if (got <= 0)
            break;
        content.append (buffer, (std::size_t) got);
    }

    if (in.getStatus().failed() || content.getSize() > maxBytes)
        return std::nullopt;

    return content;
}

std::unique_ptr<juce::TemporaryFile> makeTemporaryFileBeside (const juce::File& target)
{
    // The ".tmp" ending keeps a leftover out of listPresetFiles, which wants names ending in the
    // preset extension.
    const auto temporary = target.getParentDirectory().getNonexistentChildFile (
        ".velmora-" + juce::Uuid().toString().substring (0, 16), ".tmp", false);
    return std::make_unique<juce::TemporaryFile> (target, temporary);
}
} // namespace velmora
