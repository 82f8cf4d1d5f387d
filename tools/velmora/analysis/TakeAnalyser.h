#pragma once

#include "TakeReport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

// Analyses a whole take, block by block: levels and clipping, the noise floor and mains hum on the
// input as recorded, and the tuning through the plug-in's own tuner (the processor renders the
// take with its tuner open, in audio time, as `velmora tune` does). A first quick read finds each
// channel's DC offset and which channels carry the instrument (a DI on the second input of an
// interface leaves the first silent); the floor, hum and tuning are measured on those, without
// the offset. Memory does not grow with the length of the take beyond one small entry per note
// and clipped passage.
namespace velmora::analysis
{
constexpr double reportedDcOffset = 0.0003;   // about -70 dBFS: smaller offsets go unmentioned
constexpr double quietChannelBelowDb = 30.0;  // a channel this far under the other carries nothing

// Fills report from the reader's audio and suggests settings; report.fileName names the take in
// messages. Returns false when the audio cannot be read (or stop returns true), with error set.
bool analyseTake (juce::AudioFormatReader& reader, double referenceHz, TakeReport& report, juce::String& error,
                  const std::function<void (juce::int64 framesDone)>& progress = {},
                  const std::function<bool()>& stop = {});
} // namespace velmora::analysis
