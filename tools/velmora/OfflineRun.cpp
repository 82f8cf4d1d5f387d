#include "OfflineRun.h"

#include "OfflinePlugin.h"

#include <cmath>

namespace velmora::cli
{
bool processFileInBlocks (OfflinePlugin& processor, juce::AudioFormatReader& reader, int blockSize,
                          const InputCallback& beforeBlock, const BlockCallback& afterBlock)
{
    const auto channels = (int) reader.numChannels;
    juce::AudioBuffer<float> block (channels, blockSize);

    // The length is asked afresh after every read: a file found shorter while it is read ends
    // the loop at its last frame (see TakeReader).
    for (juce::int64 start = 0; start < reader.lengthInSamples; start += blockSize)
    {
        auto n = (int) std::min<juce::int64> (blockSize, reader.lengthInSamples - start);
        {
            juce::AudioBuffer<float> whole (block.getArrayOfWritePointers(), channels, n);
            if (! reader.read (&whole, 0, n, start, true, true))
                return false;
        }
        n = (int) std::min<juce::int64> (n, reader.lengthInSamples - start);
        if (n <= 0)
            break;
        // A view of exactly n frames, like a host's shorter last block.
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), channels, n);

        const auto done = start + n;
        if (beforeBlock && ! beforeBlock (view, done))
            return false;

        processor.processBlock (view);

        if (afterBlock && ! afterBlock (view, done))
            return false;
    }
    return true;
}

bool runTunerOffline (OfflinePlugin& processor, juce::AudioFormatReader& reader, double referenceHz,
                      const std::function<void (const TunerTick&)>& onTick,
                      const std::function<void (juce::int64)>& afterBlock, const InputCallback& beforeBlock)
{
    constexpr double editorTickMs = 1000.0 / 30.0; // the panel's refresh rate
    constexpr int blockSize = defaultBlockSize;
    const double sampleRate = reader.sampleRate;

    auto& tuner = processor.getTunerWorker();
    tuner.stopAndClear();
    tuner.resetAnalysis();
    double audioTimeMs = 0.0;
    tuner.setClock ([&audioTimeMs] { return audioTimeMs; });
    processor.setTunerOpen (true);

    TunerTick tick;
    double nextTickMs = 0.0;
    // Blocks of this size push far fewer than one hop of capture samples, so no reading is missed.
    const bool ran = processFileInBlocks (processor, reader, blockSize, beforeBlock, [&] (const juce::AudioBuffer<float>&, juce::int64 framesDone)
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
        return true;
    });

    processor.setTunerOpen (false);
    processor.release();
    tuner.setClock (nullptr); // back to the real clock before audioTimeMs goes away
    return ran;
}

double gainToDbfs (double gain)
{
    return gain > 0.0 ? 20.0 * std::log10 (gain) : -std::numeric_limits<double>::infinity();
}
} // namespace velmora::cli
