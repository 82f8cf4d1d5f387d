#include "processor/VelmoraProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// A guitar-like tone, rendered ahead: 200 blocks, which the benchmarks feed round and round. The
// copy into the block costs well under 1 % of a block's processing; pausing the timers around the
// rendering instead would not (under Wine each pause and resume is a call to the Wine server).
class GuitarLikeTone
{
public:
    static constexpr int blocks = 200;

    GuitarLikeTone() : tone (1, blocks * blockSize)
    {
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.3f * (float) std::sin (2.0 * 3.14159265358979 * 98.0 * (double) i / sampleRate));
    }

    void fill (juce::AudioBuffer<float>& buffer, int block) const
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.copyFrom (c, 0, tone, 0, (block % blocks) * blockSize, blockSize);
    }

private:
    juce::AudioBuffer<float> tone;
};

// Rate of (frames / 1e9), inverted: nanoseconds per frame.
void reportPerFrame (benchmark::State& state)
{
    state.counters["ns_per_frame"] = benchmark::Counter ((double) state.iterations() * blockSize / 1e9,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// processBlock of a prepared processor, 48 kHz stereo, 512-sample blocks, with parameters moving
// every block as host automation would. Reported per sample frame.
void processBlocks (benchmark::State& state, bool wideLanes)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    VelmoraProcessor p;
    p.useWideLanes (wideLanes);
    p.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    auto* mudHz = p.parameters.getParameter ("mudHz");
    auto* threshold = p.parameters.getParameter ("threshold");
    auto* input = p.parameters.getParameter ("input");
    const GuitarLikeTone tone;
    int block = 0;

    for (auto _ : state)
    {
        tone.fill (buffer, block);
        const float phase = (float) (block % GuitarLikeTone::blocks) / (float) GuitarLikeTone::blocks;
        ++block;
        mudHz->setValueNotifyingHost (phase);
        threshold->setValueNotifyingHost (1.0f - phase);
        input->setValueNotifyingHost (0.4f + 0.2f * phase);

        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportPerFrame (state);
    state.counters["lanes"] = p.getEngine().usesWideLanes() ? 4.0 : 2.0;
    p.releaseResources();
}

void BM_ProcessBlock (benchmark::State& state) { processBlocks (state, true); }
BENCHMARK (BM_ProcessBlock)->Unit (benchmark::kMicrosecond);

// The same with the equaliser kept to two lanes (SSE2), as on processors without AVX and in the
// builds that leave the four-lane code out.
void BM_ProcessBlockTwoLanes (benchmark::State& state) { processBlocks (state, false); }
BENCHMARK (BM_ProcessBlockTwoLanes)->Unit (benchmark::kMicrosecond);

// The yardstick for the one above, run in the same process so that a busy machine slows both:
// the same 46 filter sections (per channel the eleven of each cut bank and the bell), designed
// alike, in a plain loop of BiquadSection steps, channel after channel, with nothing else.
void BM_PlainBiquadLoop (benchmark::State& state)
{
    velmora::ChannelFilters design;
    velmora::designCutBank (design.lowCut, sampleRate, 80.0, true);
    velmora::designCutBank (design.highCut, sampleRate, 10000.0, false);
    velmora::designBell (design.bell, sampleRate, 350.0, 3.0);

    constexpr int sectionsPerChannel = 23;
    std::array<std::array<velmora::BiquadSection, sectionsPerChannel>, 2> sections {};
    for (auto& channel : sections)
    {
        size_t n = 0;
        for (const auto* bank : { &design.lowCut, &design.highCut })
            for (int v = 0; v < velmora::numSlopeVariants; ++v)
                for (int i = 0; i < velmora::CutFilterBank::sectionsUsed (v); ++i)
                    channel[n++] = bank->variants[(size_t) v][(size_t) i];
        channel[n] = design.bell;
    }

    juce::AudioBuffer<float> buffer (2, blockSize);
    const GuitarLikeTone tone;
    int block = 0;
    for (auto _ : state)
    {
        tone.fill (buffer, block++);

        for (int c = 0; c < 2; ++c)
        {
            auto* samples = buffer.getWritePointer (c);
            for (int i = 0; i < blockSize; ++i)
            {
                double x = samples[i];
                for (auto& section : sections[(size_t) c])
                    x = section.process (x);
                samples[i] = (float) x;
            }
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportPerFrame (state);
}
BENCHMARK (BM_PlainBiquadLoop)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
