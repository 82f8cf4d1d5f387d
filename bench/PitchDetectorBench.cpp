#include "tuner/PitchDetector.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// One analysis of a 4096-sample window, as the tuner thread runs it once per hop, at the capture
// rates of 48 kHz (12000), 44.1 kHz (14700) and 32 kHz (16000) hosts. The difference function
// dominates: its size grows with the longest lag, the capture rate / 25 Hz.
void BM_DetectPitch (benchmark::State& state)
{
    const double rate = (double) state.range (0);
    constexpr int count = 4096;
    std::vector<float> window (count);
    for (int i = 0; i < count; ++i)
    {
        const double phase = 2.0 * 3.14159265358979 * 110.0 * i / rate;
        window[(size_t) i] = (float) (0.4 * std::sin (phase) + 0.2 * std::sin (2.0 * phase) + 0.1 * std::sin (3.0 * phase));
    }
    std::vector<double> scratch ((size_t) velmora::pitch::scratchSize);

    for (auto _ : state)
    {
        auto result = velmora::detectPitch (scratch.data(), window.data(), count, rate);
        benchmark::DoNotOptimize (result);
    }

    const double maxLag = std::floor (rate / 25.0);
    // Squared differences summed per second (maxLag x count / 2 per call).
    state.counters["pairs"] = benchmark::Counter ((double) state.iterations() * maxLag * (count / 2), benchmark::Counter::kIsRate);
}
BENCHMARK (BM_DetectPitch)->Arg (12000)->Arg (14700)->Arg (16000)->Unit (benchmark::kMicrosecond);
} // namespace

#include "tuner/TunerTracker.h"

namespace
{
// One whole analysis of the tuner's tracker as the thread runs it once per hop of 1024 capture
// samples at 12000 Hz: the hum tracking and removal, the detector and the background judgement.
// The input is a note over 50 Hz hum, so the hum model is in use.
void BM_TunerAnalysisStep (benchmark::State& state)
{
    constexpr double rate = 12000.0;
    velmora::TunerTracker tracker;
    tracker.setSampleRate (rate);

    std::vector<float> hop (1024);
    long n = 0;
    const auto fill = [&]
    {
        for (auto& v : hop)
        {
            const double t = (double) n++ / rate;
            v = (float) (0.003 * std::sin (2.0 * 3.14159265358979 * 50.0 * t) + 0.001 * std::sin (2.0 * 3.14159265358979 * 150.0 * t)
                         + (t > 2.0 ? 0.3 * std::sin (2.0 * 3.14159265358979 * 110.0 * t) : 0.0));
        }
    };
    for (int i = 0; i < 40; ++i) // hum learned, then the note
    {
        fill();
        tracker.feed (hop.data(), (int) hop.size());
        tracker.step();
    }

    for (auto _ : state)
    {
        tracker.feed (hop.data(), (int) hop.size()); // the same hop again: the cost does not depend on the content
        benchmark::DoNotOptimize (tracker.step());
    }
}
BENCHMARK (BM_TunerAnalysisStep)->Unit (benchmark::kMicrosecond);
} // namespace

namespace
{
// The costliest analysis: a note sounding over hum that has not been heard alone, so the hum is
// fitted around the note's partials on every hop as well.
void BM_TunerAnalysisStepHumLearnedAroundANote (benchmark::State& state)
{
    constexpr double rate = 12000.0;
    velmora::TunerTracker tracker;
    tracker.setSampleRate (rate);

    std::vector<float> hop (1024);
    long n = 0;
    const auto fill = [&]
    {
        for (auto& v : hop)
        {
            const double t = (double) n++ / rate;
            v = (float) (0.0003 * std::sin (2.0 * 3.14159265358979 * 50.0 * t) + 0.01 * std::sin (2.0 * 3.14159265358979 * 329.6 * t)
                         + 0.004 * std::sin (2.0 * 3.14159265358979 * 659.2 * t));
        }
    };
    for (int i = 0; i < 6; ++i)
    {
        fill();
        tracker.feed (hop.data(), (int) hop.size());
        tracker.step();
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        tracker.reset(); // no hum learned: every step fits it around the note
        for (int i = 0; i < 4; ++i)
            tracker.feed (hop.data(), (int) hop.size());
        state.ResumeTiming();
        benchmark::DoNotOptimize (tracker.step());
    }
}
BENCHMARK (BM_TunerAnalysisStepHumLearnedAroundANote)->Unit (benchmark::kMicrosecond);
} // namespace
