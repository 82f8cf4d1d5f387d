#include "dsp/tuner/PitchDetector.h"
#include "dsp/tuner/TunerTracker.h"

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

// The detector's costliest path: a low string whose fundamental lies 25 dB under its second
// partial, so the threshold search stops at half the period and the spectrum is asked for the
// fundamental and a partial of the longer period's own (E2 at the 48 kHz host's capture rate).
void BM_DetectPitchWeakFundamental (benchmark::State& state)
{
    constexpr double rate = 12000.0;
    constexpr int count = 4096;
    const double amplitudes[] = { 0.056, 1.0, 0.5, 0.4, 0.3, 0.2, 0.1 };
    std::vector<float> window (count);
    for (int i = 0; i < count; ++i)
    {
        double v = 0.0;
        for (int k = 0; k < 7; ++k)
            v += amplitudes[k] * std::sin (2.0 * 3.14159265358979 * 82.41 * (k + 1) * i / rate + 0.9 * k);
        window[(size_t) i] = (float) (0.2 * v);
    }
    std::vector<double> scratch ((size_t) velmora::pitch::scratchSize);

    for (auto _ : state)
    {
        auto result = velmora::detectPitch (scratch.data(), window.data(), count, rate);
        benchmark::DoNotOptimize (result);
    }
}
BENCHMARK (BM_DetectPitchWeakFundamental)->Unit (benchmark::kMicrosecond);

// The path of a window with no clear period: a bright, stiff E2 (B 3e-4, its fundamental 35 dB
// under the strongest partial) whose wave repeats nowhere, so the difference function is followed
// by the string fit to the spectrum of the newest half.
void BM_DetectPitchStiffString (benchmark::State& state)
{
    constexpr double rate = 12000.0;
    constexpr int count = 4096;
    constexpr double b = 3.0e-4;
    std::vector<float> window (count);
    for (int k = 1; k * 82.41 < 0.45 * rate; ++k)
    {
        const double amp = k == 1 ? 0.0056 : std::abs (std::sin (3.14159265358979 * k * 0.2) * std::sin (3.14159265358979 * k * 0.05)) / std::pow (k, 0.8);
        const double fk = k * 82.41 * std::sqrt (1.0 + b * k * k);
        for (int i = 0; i < count; ++i)
            window[(size_t) i] += (float) (0.1 * amp * std::sin (2.0 * 3.14159265358979 * fk * i / rate + 0.7 * k));
    }
    std::vector<double> scratch ((size_t) velmora::pitch::scratchSize);

    for (auto _ : state)
    {
        auto result = velmora::detectPitch (scratch.data(), window.data(), count, rate);
        benchmark::DoNotOptimize (result);
    }
}
BENCHMARK (BM_DetectPitchStiffString)->Unit (benchmark::kMicrosecond);

// One analysis of the tuner's tracker per hop of 1024 capture samples at 12000 Hz, as its thread
// runs it: the hum tracking and removal, the detector and the background judgement.
constexpr double trackerRate = 12000.0;

// Feeds the tracker `hops` hops of signal (t in seconds), analysing each; returns the last hop.
template <typename Signal>
std::vector<float> analyseHops (velmora::TunerTracker& tracker, int hops, Signal signal)
{
    std::vector<float> hop (1024);
    long n = 0;
    for (int i = 0; i < hops; ++i)
    {
        for (auto& v : hop)
            v = (float) signal ((double) n++ / trackerRate);
        tracker.feed (hop.data(), (int) hop.size());
        tracker.step();
    }
    return hop;
}

double sine (double hz, double t) { return std::sin (2.0 * 3.14159265358979 * hz * t); }

// A note over 50 Hz hum, the hum heard alone first, so the hum model is in use.
void BM_TunerAnalysisStep (benchmark::State& state)
{
    velmora::TunerTracker tracker;
    tracker.setSampleRate (trackerRate);
    const auto hop = analyseHops (tracker, 40, [] (double t)
    {
        return 0.003 * sine (50.0, t) + 0.001 * sine (150.0, t) + (t > 2.0 ? 0.3 * sine (110.0, t) : 0.0);
    });

    for (auto _ : state)
    {
        tracker.feed (hop.data(), (int) hop.size()); // the same hop again: the cost does not depend on the content
        benchmark::DoNotOptimize (tracker.step());
    }
}
BENCHMARK (BM_TunerAnalysisStep)->Unit (benchmark::kMicrosecond);

// The costliest analysis: a note sounding over hum that has not been heard alone, so the hum is
// fitted around the note's partials on every hop as well.
void BM_TunerAnalysisStepHumLearnedAroundANote (benchmark::State& state)
{
    velmora::TunerTracker tracker;
    tracker.setSampleRate (trackerRate);
    const auto hop = analyseHops (tracker, 6, [] (double t)
    {
        return 0.0003 * sine (50.0, t) + 0.01 * sine (329.6, t) + 0.004 * sine (659.2, t);
    });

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
