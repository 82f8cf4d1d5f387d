#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// How many frames of audio an uncompressed AIFF (or AIFF-C) file really holds. A recording cut
// short keeps the frame count its header was given at the start; the framework's reader would
// then pad the missing frames with silence.
namespace velmora::cli
{
// The frames from the sound data's start to the end of the file; nothing for a file that is not
// an uncompressed AIFF or has no sound data.
std::optional<juce::int64> aiffFramesInFile (const juce::File& file);
} // namespace velmora::cli
