#include "OfflineRun.h"

#include "processor/VelmoraProcessor.h"

#include <cmath>

namespace velmora::cli
{
bool prepareForFile (VelmoraProcessor& processor, int numChannels, double sampleRate, int blockSize)
{
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! processor.setBusesLayout (layout))
        return false;

    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    return true;
}

void processInBlocks (VelmoraProcessor& processor, juce::AudioBuffer<float>& audio, int blockSize,
                      const std::function<void (juce::int64)>& afterBlock)
{
    const int channels = audio.getNumChannels();
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const int n = std::min (blockSize, audio.getNumSamples() - start);
        // A view of exactly n frames, like a host's shorter last block.
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), channels, n);
        for (int c = 0; c < channels; ++c)
            view.copyFrom (c, 0, audio, c, start, n);

        processor.processBlock (view, midi);

        for (int c = 0; c < channels; ++c)
            audio.copyFrom (c, start, view, c, 0, n);

        if (afterBlock)
            afterBlock (start + n);
    }
}

double gainToDbfs (double gain)
{
    return gain > 0.0 ? 20.0 * std::log10 (gain) : -std::numeric_limits<double>::infinity();
}
} // namespace velmora::cli
