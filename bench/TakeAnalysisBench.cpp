#include "analysis/HumAnalysis.h"
#include "analysis/PeakMeter.h"
#include "analysis/SyntheticTake.h"
#include "analysis/TakeAnalyser.h"

#include "AudioFiles.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
using namespace velmora::analysis;

// The whole analysis of `velmora analyze` over the first 10 s of the example take (48 kHz mono,
// 24-bit WAV): levels, clipping, floor, hum and the tuner through the processor. The counter
// "realtime" is seconds of take analysed per second.
void BM_AnalyseTake (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    auto recipe = exampleRecipe();
    recipe.seconds = 10.0;
    juce::TemporaryFile wav (".wav");
    juce::String error;
    if (! writeSyntheticTake (recipe, wav.getFile(), error))
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    for (auto _ : state)
    {
        auto reader = velmora::cli::openAudioFile (wav.getFile(), error);
        TakeReport report;
        benchmark::DoNotOptimize (analyseTake (*reader, 440.0, report, error));
    }
    state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * recipe.seconds, benchmark::Counter::kIsRate);
}
BENCHMARK (BM_AnalyseTake)->Unit (benchmark::kMillisecond);

// The 4x oversampled inter-sample peak, per channel sample (1 s of 48 kHz stereo per iteration).
void BM_InterSamplePeak (benchmark::State& state)
{
    TakeRecipe recipe = exampleRecipe();
    recipe.seconds = 1.0;
    recipe.channels = 2;
    juce::AudioBuffer<float> audio (2, 48000);
    TakeRenderer (recipe).render (audio.getArrayOfWritePointers(), 2, 48000);

    PeakMeter meter (2);
    for (auto _ : state)
    {
        meter.add (audio.getArrayOfReadPointers(), 2, audio.getNumSamples());
        benchmark::DoNotOptimize (meter.interSamplePeak());
    }
    state.counters["samples"] = benchmark::Counter ((double) state.iterations() * 2 * 48000, benchmark::Counter::kIsRate);
}
BENCHMARK (BM_InterSamplePeak)->Unit (benchmark::kMillisecond);

// The hum analysis of the first channel at 48 kHz: the anti-alias filters, the decimation, the
// tuner's hum tracker on every hop and the harmonics' levels where it learns (1 s per iteration,
// hum and noise only, so every window is learned: the worst case).
void BM_HumAnalysis (benchmark::State& state)
{
    TakeRecipe recipe = exampleRecipe();
    recipe.notes.clear();
    recipe.seconds = 1.0;
    juce::AudioBuffer<float> audio (1, 48000);
    TakeRenderer (recipe).render (audio.getArrayOfWritePointers(), 1, 48000);

    HumAnalysis hum (48000.0);
    for (auto _ : state)
        hum.add (audio.getReadPointer (0), audio.getNumSamples());
    state.counters["realtime"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK (BM_HumAnalysis)->Unit (benchmark::kMillisecond);
} // namespace
