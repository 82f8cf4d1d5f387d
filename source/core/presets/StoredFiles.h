#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

// File system access for files that come from outside: reading them without trusting their type
// or size, and writing beside a target without long temporary names.
namespace velmora
{
// True when the path names a regular file, following symbolic links. Folders, devices, FIFOs,
// sockets and dangling links are not; nothing is opened to find out.
bool isRegularFile (const juce::File& file);

// The whole content of a regular file of at most maxBytes bytes, or nothing for anything else.
// At most maxBytes + 1 bytes are ever read, so a file that grows or lies about its size cannot
// make this read more.
std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, std::size_t maxBytes);

// A temporary file beside the target that replaces it with overwriteTargetFileWithTemporary. Its
// name is short whatever the target's (the framework's own adds about 20 bytes to the target's
// name, which passes the file system's 255-byte limit for long names of wide characters).
std::unique_ptr<juce::TemporaryFile> makeTemporaryFileBeside (const juce::File& target);
} // namespace velmora
