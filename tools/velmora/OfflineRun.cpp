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

bool processFileInBlocks (VelmoraProcessor& processor, juce::AudioFormatReader& reader, int blockSize,
                          const BlockCallback& beforeBlock, const BlockCallback& afterBlock)
{
    const auto channels = (int) reader.numChannels;
    const auto total = reader.lengthInSamples;
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;

    for (juce::int64 start = 0; start < total; start += blockSize)
    {
        const auto n = (int) std::min<juce::int64> (blockSize, total - start);
        // A view of exactly n frames, like a host's shorter last block.
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), channels, n);
        if (! reader.read (&view, 0, n, start, true, true))
            return false;

        const auto done = start + n;
        if (beforeBlock && ! beforeBlock (view, done))
            return false;

        processor.processBlock (view, midi);

        if (afterBlock && ! afterBlock (view, done))
            return false;
    }
    return true;
}

double gainToDbfs (double gain)
{
    return gain > 0.0 ? 20.0 * std::log10 (gain) : -std::numeric_limits<double>::infinity();
}
} // namespace velmora::cli
