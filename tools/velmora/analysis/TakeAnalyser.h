#pragma once

#include "TakeReport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

// Analyses a whole take in one pass, block by block: levels and clipping, the noise floor and
// mains hum on the input as recorded, and the tuning through the plug-in's own tuner (the
// processor renders the take with its tuner open, in audio time, as `velmora tune` does). Memory
// does not grow with the length of the take beyond one small entry per note and clipped passage.
namespace velmora::analysis
{
// Fills report from the reader's audio and suggests settings; report.fileName names the take in
// messages. Returns false when the audio cannot be read, with error set.
bool analyseTake (juce::AudioFormatReader& reader, double referenceHz, TakeReport& report, juce::String& error,
                  const std::function<void (juce::int64 framesDone)>& progress = {});
} // namespace velmora::analysis
