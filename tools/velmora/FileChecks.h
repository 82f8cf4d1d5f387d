#pragma once

#include <juce_core/juce_core.h>

// What the file system says about a path, beyond what the framework's File tells.
namespace velmora::cli
{
// Why a path that exists cannot be read as an audio file ("a folder", "a named pipe (FIFO)", ...),
// or empty when it is a regular file (or does not exist).
juce::String whyNotARegularFile (const juce::File& file);

// Whether two paths name the same file: the same device and inode (or on Windows, the same volume
// and file index), so that a symbolic or hard link to a file is that file. Paths that do not both
// exist are the same file only when they are the same path.
bool isSameFile (const juce::File& a, const juce::File& b);
} // namespace velmora::cli
