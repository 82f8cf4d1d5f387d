#include "processor/VelmoraProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// processBlock of a prepared processor, 48 kHz stereo, 512-sample blocks, with parameters moving
// every block as host automation would. Reported per sample frame.
void BM_ProcessBlock (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    VelmoraProcessor p;
    constexpr int blockSize = 512;
    p.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    auto* mudHz = p.parameters.getParameter ("mudHz");
    auto* threshold = p.parameters.getParameter ("threshold");
    auto* input = p.parameters.getParameter ("input");
    long long pos = 0;
    int block = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, 0.3f * (float) std::sin (2.0 * 3.14159265358979 * 98.0 * (double) (pos + i) / 48000.0));
        pos += blockSize;
        const float phase = (float) (block++ % 200) / 200.0f;
        mudHz->setValueNotifyingHost (phase);
        threshold->setValueNotifyingHost (1.0f - phase);
        input->setValueNotifyingHost (0.4f + 0.2f * phase);
        state.ResumeTiming();

        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // Rate of (frames / 1e9), inverted: nanoseconds per frame.
    state.counters["ns_per_frame"] = benchmark::Counter ((double) state.iterations() * blockSize / 1e9,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    p.releaseResources();
}
BENCHMARK (BM_ProcessBlock)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
