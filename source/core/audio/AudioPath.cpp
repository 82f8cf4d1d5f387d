#include "AudioPath.h"

#include "core/parameters/SettingsFromParameters.h"

#include <algorithm>

namespace velmora
{
namespace
{
void storeMax (std::atomic<float>& meter, float value) noexcept
{
    // Load then store: a reader's reset landing in between is overwritten, harmless for a meter.
    if (value > meter.load (std::memory_order_relaxed))
        meter.store (value, std::memory_order_relaxed);
}
} // namespace

AudioPath::~AudioPath()
{
    tunerWorker.stopAndClear();
}

void AudioPath::connectParameterValues (const std::array<std::atomic<float>*, numParameters>& values) noexcept
{
    parameterValues = values;
    for (std::size_t i = 0; i < numParameters; ++i)
        finiteValues.remember (i, parameterValues[i]->load());
}

ChainSettings AudioPath::readSettings() noexcept
{
    auto s = chainSettingsFrom ([this] (Param p) { return (double) getFiniteValue (p); });
    s.tunerMute = tunerOpen.load() && getFiniteValue (Param::tunerMute) > 0.5f;
    return s;
}

void AudioPath::prepare (double sampleRate)
{
    inputPeak.store (0.0f);
    outputPeak.store (0.0f);
    gainReduction.store (0.0f);

    engine.prepare (sampleRate, readSettings());

    // The capture starts empty at the new rate, with the analysis thread stopped meanwhile.
    tunerWorker.stopAndClear();
    tunerCapture.prepare (sampleRate);
    tunerWorker.startThread();
}

void AudioPath::release()
{
    tunerWorker.stopAndClear();
}

void AudioPath::process (juce::AudioBuffer<float>& buffer, int numInputChannels) noexcept
{
    // No flush-to-zero scope here: every sum and product of the block runs inside the engine, which
    // sets that mode for itself (the tuner tap's filters included).
    const auto settings = readSettings();
    const bool tapOpen = tunerOpen.load();

    const int n = std::min (numInputChannels, ChainEngine::maxChannels);
    for (int c = std::max (n, 0); c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, buffer.getNumSamples());

    if (n < 1)
        return;

    float blockInputPeak = 0.0f, blockOutputPeak = 0.0f;
    tunerCapture.beginBlock (tapOpen);
    engine.process (buffer.getArrayOfWritePointers(), std::min (n, buffer.getNumChannels()), buffer.getNumSamples(),
                    settings, &tunerCapture, blockInputPeak, blockOutputPeak);
    tunerCapture.endBlock();

    publishMeters (blockInputPeak, blockOutputPeak, (float) engine.getGainReductionDb());
}

void AudioPath::publishMeters (float blockInputPeak, float blockOutputPeak, float gainReductionDb) noexcept
{
    storeMax (inputPeak, blockInputPeak);
    storeMax (outputPeak, blockOutputPeak);
    gainReduction.store (gainReductionDb);
}
} // namespace velmora
