#pragma once

#include "ChainSettings.h"
#include "Equaliser.h"
#include "NoiseGate.h"
#include "OnePoleSmoother.h"
#include "TunerTap.h"

#include <array>
#include <cstdint>

namespace velmora
{
// The per-sample signal chain: input trim, tuner tap, linked noise gate, DI equaliser,
// output level and tuner mute, over at most two channels, in double precision.
class ChainEngine
{
public:
    static constexpr int maxChannels = 2;
    static constexpr int coefficientRefreshInterval = 32;

    void prepare (double sampleRate, const ChainSettings& settings) noexcept;

    // Processes the channels in place. inputPeak and outputPeak are set to 0, then raised to the
    // block's peaks. The tap may be a default (inactive) TunerTap.
    void process (float* const* channels, int numChannels, int numSamples, const ChainSettings& settings,
                  TunerTap& tap, float& inputPeak, float& outputPeak) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    double getGainReductionDb() const noexcept { return gainReductionDb; }
    const GateState& getGateState() const noexcept { return gate; }
    const ChannelFilters& getChannelFilters (int channel) const noexcept { return filters[(size_t) channel]; }

private:
    void designFilters (double lowHz, double highHz, double mudHz, double mudDb) noexcept;
    double thresholdLinear (double thresholdDb) noexcept;

    double sampleRate = 48000.0;
    std::uint32_t sampleCounter = 0; // unsigned so that wrapping after ~24 h at 48 kHz is defined
    GateState gate;
    GateCoefficients gateCoefficients;
    double thresholdDbCached = 0.0, thresholdLinearCached = 1.0;

    OnePoleSmoother inputGain, outputGain, muteGain;
    OnePoleSmoother gateEnable, eqEnable;
    OnePoleSmoother lowCutHz, highCutHz, midHz, midDb;
    OnePoleSmoother speed, threshold, gateCharacter;
    std::array<OnePoleSmoother, numSlopeVariants> lowSlopeWeights, highSlopeWeights;

    std::array<ChannelFilters, maxChannels> filters {};
    double gainReductionDb = 0.0;
};
} // namespace velmora
