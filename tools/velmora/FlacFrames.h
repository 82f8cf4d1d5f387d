#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// How many frames of audio a FLAC file really holds. A file cut short keeps the total its
// STREAMINFO was given; the framework's decoder then gives silence for the missing part without a
// word. The answer comes from the last frame in the file: its header (checked by its CRC-8) says
// where it starts, and its CRC-16 whether it is whole.
namespace velmora::cli
{
// The frames that decode, or nothing for a file that is not FLAC, has no total in its STREAMINFO,
// or whose last frame cannot be found.
std::optional<juce::int64> flacFramesInFile (const juce::File& file);
} // namespace velmora::cli
