#include "ChainEngine.h"

#include "StereoEqualiser.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmora
{
namespace
{
double dbToGain (double db) noexcept { return std::pow (10.0, db / 20.0); }

// The same 10^(dB / 20) as exp (dB ln(10) / 20), at about half the cost of pow, for the one
// conversion that runs per sample while the threshold glides.
double dbToGainPerSample (double db) noexcept
{
    constexpr double ln10Over20 = 0.11512925464970228420; // ln (10) / 20
    return std::exp (db * ln10Over20);
}
double flag (bool b) noexcept { return b ? 1.0 : 0.0; }

// Infinity and NaN have all exponent bits set; they enter the chain as silence.
bool isNonFinite (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return (bits & 0x7f800000u) == 0x7f800000u;
}
} // namespace

void ChainEngine::prepare (double newSampleRate, const ChainSettings& s) noexcept
{
    sampleRate = newSampleRate;
    sampleCounter = 0;
    gate.reset();
    gateCoefficients.prepare (sampleRate);
    gainReductionDb = 0.0;

    const auto init = [this] (OnePoleSmoother& sm, double seconds, double target)
    {
        sm.setTimeConstant (sampleRate, seconds);
        sm.reset (target);
    };

    init (inputGain, 0.005, dbToGain (s.inputDb));
    init (outputGain, 0.005, dbToGain (s.outputDb));
    init (muteGain, 0.005, s.tunerMute ? 0.0 : 1.0);
    init (gateEnable, 0.010, flag (s.gateOn));
    init (eqEnable, 0.020, flag (s.eqOn));
    init (lowCutHz, 0.020, s.lowHz);
    init (highCutHz, 0.020, s.highHz);
    init (midHz, 0.020, s.mudHz);
    init (midDb, 0.020, s.mudDb);
    init (speed, 0.020, s.speed);
    init (threshold, 0.020, s.thresholdDb);
    init (gateCharacter, 0.020, flag (s.gateTight));
    for (int i = 0; i < numSlopeVariants; ++i)
    {
        init (lowSlopeWeights[(size_t) i], 0.020, flag (s.lowSlope == i));
        init (highSlopeWeights[(size_t) i], 0.020, flag (s.highSlope == i));
    }

    thresholdDbCached = threshold.value;
    thresholdLinearCached = dbToGainPerSample (threshold.value);

    for (auto& f : filters)
        f.clearState();
    designFilters (s.lowHz, s.highHz, s.mudHz, s.mudDb);
}

void ChainEngine::designFilters (double lowHz, double highHz, double mudHz, double mudDb) noexcept
{
    // Both channels get the same design: compute it once and copy the coefficients.
    auto& first = filters[0];
    designCutBank (first.lowCut, sampleRate, lowHz, true);
    designCutBank (first.highCut, sampleRate, highHz, false);
    designBell (first.bell, sampleRate, mudHz, mudDb);

    for (size_t c = 1; c < filters.size(); ++c)
        filters[c].copyCoefficientsFrom (first);
}

double ChainEngine::thresholdLinear (double thresholdDb) noexcept
{
    // The smoothed threshold settles on a fixed value; skip the power while it does not move.
    if (thresholdDb != thresholdDbCached)
    {
        thresholdDbCached = thresholdDb;
        thresholdLinearCached = dbToGainPerSample (thresholdDb);
    }
    return thresholdLinearCached;
}

void ChainEngine::process (float* const* channels, int numChannels, int numSamples, const ChainSettings& s,
                           TunerTap& tap, float& inputPeak, float& outputPeak) noexcept
{
    float inPeak = 0.0f, outPeak = 0.0f; // locals: the channel writes cannot alias them
    numChannels = std::clamp (numChannels, 0, maxChannels);

    const double inputTarget = dbToGain (s.inputDb);
    const double outputTarget = dbToGain (s.outputDb);
    const double muteTarget = s.tunerMute ? 0.0 : 1.0;

    std::array<double, numSlopeVariants> lowW {}, highW {};
    std::array<double, maxChannels> x {};
    double gateGain = 1.0;

    for (int m = 0; m < numSamples; ++m)
    {
        const double inGain = inputGain.step (inputTarget);
        const double outGain = outputGain.step (outputTarget);
        const double mute = muteGain.step (muteTarget);
        const double gateW = gateEnable.step (flag (s.gateOn));
        const double eqW = eqEnable.step (flag (s.eqOn));
        lowCutHz.step (s.lowHz);
        highCutHz.step (s.highHz);
        midHz.step (s.mudHz);
        midDb.step (s.mudDb);
        const double spd = speed.step (s.speed);
        const double thrLinear = thresholdLinear (threshold.step (s.thresholdDb));
        const double tau = gateCharacter.step (flag (s.gateTight));
        for (int i = 0; i < numSlopeVariants; ++i)
        {
            lowW[(size_t) i] = lowSlopeWeights[(size_t) i].step (flag (s.lowSlope == i));
            highW[(size_t) i] = highSlopeWeights[(size_t) i].step (flag (s.highSlope == i));
        }

        if (sampleCounter % coefficientRefreshInterval == 0)
            designFilters (lowCutHz.value, highCutHz.value, midHz.value, midDb.value);
        ++sampleCounter;

        double level = 0.0;
        for (int c = 0; c < numChannels; ++c)
        {
            const float in = channels[c][m];
            x[(size_t) c] = isNonFinite (in) ? 0.0 : (double) in * inGain;
            level = std::max (level, std::abs (x[(size_t) c]));
        }
        inPeak = std::max (inPeak, (float) level);

        if (numChannels > 0)
            tap.push (x[0]);

        gateGain = stepGate (gate, level, { thrLinear, spd, tau, gateW }, gateCoefficients);

        std::array<double, maxChannels> g {}, e {};
        for (int c = 0; c < numChannels; ++c)
            g[(size_t) c] = e[(size_t) c] = gateGain * x[(size_t) c];

        if (numChannels == 2)
            processEqualiserStereo (filters[0], filters[1], e[0], e[1], lowW.data(), highW.data());
        else if (numChannels == 1)
            e[0] = processEqualiser (filters[0], g[0], lowW.data(), highW.data());

        for (int c = 0; c < numChannels; ++c)
        {
            const double eq = (e[(size_t) c] - g[(size_t) c]) * eqW + g[(size_t) c];
            const double y = eq * outGain * mute;
            channels[c][m] = (float) y;
            outPeak = std::max (outPeak, std::abs ((float) y));
        }
    }

    inputPeak = inPeak;
    outputPeak = outPeak;

    // Only the value after the last sample is ever read.
    if (numSamples > 0)
        gainReductionDb = gateGainReductionDb (gateGain);
}
} // namespace velmora
