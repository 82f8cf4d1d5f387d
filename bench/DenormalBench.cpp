#include "core/parameters/SettingsFromParameters.h"
#include "processor/VelmoraProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

// Cost per block while a note dies away into silence, against a steady note. The chain's
// state (filter tails, detector envelope, gate gain) decays toward zero after the note; if any
// of it lingered in the subnormal range the cost per block would climb with the time since the
// note. Argument: the second of the decay at which a 5 s timed window starts (0 = a steady note
// instead). The window is a fixed number of blocks so that each argument times its own stretch.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// A 110 Hz note with its octave, either steady or fading with a 0.2 s time constant; the float
// signal itself reaches its subnormal range after about 17 s and then exact zeros.
class Note
{
public:
    explicit Note (bool decaying) : decayPerSample (decaying ? std::exp (-1.0 / (0.2 * sampleRate)) : 1.0) {}

    void fill (juce::AudioBuffer<float>& buffer) noexcept
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++position)
        {
            const double t = 2.0 * 3.14159265358979 * 110.0 * (double) position / sampleRate;
            const auto v = (float) (amplitude * (std::sin (t) + 0.5 * std::sin (2.0 * t)));
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, i, v);
            amplitude *= decayPerSample;
        }
    }

private:
    double decayPerSample;
    double amplitude = 0.3;
    long long position = 0;
};

constexpr int timedBlocks = (int) (5.0 * sampleRate / blockSize);

void reportPerFrame (benchmark::State& state)
{
    state.counters["ns_per_frame"] = benchmark::Counter ((double) state.iterations() * blockSize / 1e9,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Plays the note through `process` for leadSeconds untimed, then times one call per block (the
// note's rendering left out of the timing) and reports the cost per frame.
template <typename Process>
void timeBlocksAfter (benchmark::State& state, Note& note, long long leadSeconds, juce::AudioBuffer<float>& buffer,
                      Process&& process)
{
    for (long long done = 0; done < leadSeconds * (long long) sampleRate; done += blockSize)
    {
        note.fill (buffer);
        process();
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        note.fill (buffer);
        state.ResumeTiming();
        process();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportPerFrame (state);
}

// The plug-in's own path: processBlock (which sets flush-to-zero for the call), 48 kHz stereo.
void BM_ProcessBlockDecayIntoSilence (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    VelmoraProcessor p;
    p.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    const auto decaySeconds = state.range (0);
    Note note (decaySeconds > 0);
    timeBlocksAfter (state, note, decaySeconds, buffer, [&] { p.processBlock (buffer, midi); });
    p.releaseResources();
}
BENCHMARK (BM_ProcessBlockDecayIntoSilence)->Arg (0)->Arg (1)->Arg (5)->Arg (10)->Arg (15)->Arg (30)->Arg (60)
    ->Iterations (timedBlocks)->Unit (benchmark::kMicrosecond);

// The engine alone with the FPU's default mode (no flush-to-zero around the call): the engine
// flushes for itself, so the cost stays flat as in processBlock.
void BM_EngineWithoutFlushToZeroDecayIntoSilence (benchmark::State& state)
{
    velmora::ChainEngine engine;
    auto settings = velmora::defaultChainSettings();
    engine.prepare (sampleRate, settings);
    juce::AudioBuffer<float> buffer (2, blockSize);
    float inPeak = 0.0f, outPeak = 0.0f;

    const auto decaySeconds = state.range (0);
    Note note (decaySeconds > 0);
    timeBlocksAfter (state, note, decaySeconds, buffer, [&]
    {
        engine.process (buffer.getArrayOfWritePointers(), 2, blockSize, settings, nullptr, inPeak, outPeak);
    });
}
BENCHMARK (BM_EngineWithoutFlushToZeroDecayIntoSilence)->Arg (0)->Arg (1)->Arg (5)->Arg (10)->Arg (15)->Arg (30)->Arg (60)
    ->Iterations (timedBlocks)->Unit (benchmark::kMicrosecond);

// The engine alone, called without flush-to-zero, 20 s after a change of both slopes, on a steady
// note: the unselected slope weights have glided toward 0. Once they are exactly 0 a block runs
// only the heard variants (counter resting = 1); a weight stalled on a subnormal number keeps every
// variant running.
void BM_EngineAloneAfterASlopeChange (benchmark::State& state)
{
    velmora::ChainEngine engine;
    auto settings = velmora::defaultChainSettings();
    engine.prepare (sampleRate, settings);
    settings.lowSlope = 3;
    settings.highSlope = 0;
    juce::AudioBuffer<float> buffer (2, blockSize);
    float inPeak = 0.0f, outPeak = 0.0f;

    Note note (false);
    timeBlocksAfter (state, note, 20, buffer, [&]
    {
        engine.process (buffer.getArrayOfWritePointers(), 2, blockSize, settings, nullptr, inPeak, outPeak);
    });
    state.counters["resting"] = engine.slopesAtRest() ? 1.0 : 0.0;
}
BENCHMARK (BM_EngineAloneAfterASlopeChange)->Iterations (timedBlocks)->Unit (benchmark::kMicrosecond);
} // namespace
