#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

class VelmoraProcessor;

namespace velmora::cli
{
// Configures the processor's buses for a mono or stereo file and prepares it.
bool prepareForFile (VelmoraProcessor& processor, int numChannels, double sampleRate, int blockSize);

// Called with each block of exactly the frames it holds, and the frame index just past it.
using BlockCallback = std::function<bool (const juce::AudioBuffer<float>& block, juce::int64 framesDone)>;

// Reads the file block by block and runs each block through the processor as a host would:
// beforeBlock sees the input, afterBlock the output. Stops with false when a block cannot be
// read or a callback returns false. Memory does not grow with the length of the file.
bool processFileInBlocks (VelmoraProcessor& processor, juce::AudioFormatReader& reader, int blockSize,
                          const BlockCallback& beforeBlock, const BlockCallback& afterBlock);

double gainToDbfs (double gain);
} // namespace velmora::cli
