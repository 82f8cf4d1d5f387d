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

void runTunerOffline (VelmoraProcessor& processor, juce::AudioBuffer<float>& audio, double sampleRate, double referenceHz,
                      const std::function<void (const TunerTick&)>& onTick,
                      const std::function<void (juce::int64)>& afterBlock)
{
    constexpr double editorTickMs = 1000.0 / 30.0; // the panel's refresh rate
    constexpr int blockSize = 512;

    auto& tuner = processor.tunerWorker;
    tuner.stopAndClear();
    tuner.resetAnalysis();
    double audioTimeMs = 0.0;
    tuner.setClock ([&audioTimeMs] { return audioTimeMs; });
    processor.tunerOpen = true;

    TunerTick tick;
    double nextTickMs = 0.0;
    // Blocks of 512 frames push far fewer than one hop of capture samples, so no reading is missed.
    processInBlocks (processor, audio, blockSize, [&] (juce::int64 framesDone)
    {
        audioTimeMs = 1000.0 * (double) framesDone / sampleRate;
        const bool published = tuner.runAnalysisStep();

        // The panel's own refresh ticks, in audio time.
        while (nextTickMs <= audioTimeMs && ! published)
        {
            tick.timeMs = nextTickMs;
            tick.reading = tuner.latestReading();
            tick.published = false;
            updateTunerDisplay (tick.display, tick.reading, referenceHz, nextTickMs);
            onTick (tick);
            nextTickMs += editorTickMs;
        }

        if (published)
        {
            tick.timeMs = audioTimeMs;
            tick.reading = tuner.latestReading();
            tick.published = true;
            updateTunerDisplay (tick.display, tick.reading, referenceHz, audioTimeMs);
            onTick (tick);
            nextTickMs = audioTimeMs + editorTickMs;
        }
        if (afterBlock)
            afterBlock (framesDone);
    });

    processor.tunerOpen = false;
    processor.releaseResources();
    tuner.setClock (nullptr); // back to the real clock before audioTimeMs goes away
}

double gainToDbfs (double gain)
{
    return gain > 0.0 ? 20.0 * std::log10 (gain) : -std::numeric_limits<double>::infinity();
}
} // namespace velmora::cli
