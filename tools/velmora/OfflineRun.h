#pragma once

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
} // namespace velmora::cli
