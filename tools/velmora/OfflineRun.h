#pragma once

#include "tuner/TunerDisplay.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

class VelmoraProcessor;

namespace velmora::cli
{
// Configures the processor's buses for a mono or stereo file and prepares it.
bool prepareForFile (VelmoraProcessor& processor, int numChannels, double sampleRate, int blockSize);

// Runs audio through the processor in place, block by block, as a host would. afterBlock is
// called with the frame index just past each block.
void processInBlocks (VelmoraProcessor& processor, juce::AudioBuffer<float>& audio, int blockSize,
                      const std::function<void (juce::int64 framesDone)>& afterBlock);

double gainToDbfs (double gain);

// One refresh of the tuner panel while rendering offline, in audio time.
struct TunerTick
{
    double timeMs = 0.0;
    TunerReading reading;  // the latest published reading
    TunerDisplay display;  // what the panel shows after this refresh
    bool published = false; // a new reading was published at this time
};

// Runs audio through a prepared processor with the tuner panel open, driving the tuner's analysis
// in audio time instead of racing its real-time thread. onTick sees every panel refresh (30 Hz)
// and every new reading; afterBlock, if given, the frames done. The audio is processed in place.
void runTunerOffline (VelmoraProcessor& processor, juce::AudioBuffer<float>& audio, double sampleRate, double referenceHz,
                      const std::function<void (const TunerTick&)>& onTick,
                      const std::function<void (juce::int64 framesDone)>& afterBlock = {});
} // namespace velmora::cli
