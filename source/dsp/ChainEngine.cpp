#include "ChainEngine.h"
#include "FlushToZero.h"

#include "PortableMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace velmora
{
namespace
{
double dbToGain (double db) noexcept { return portable::decibelsToGain (db); }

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

    smoothers = {};
    const auto init = [this] (int i, double seconds, double target)
    {
        smoothers.setTimeConstant (i, sampleRate, seconds);
        smoothers.reset (i, target);
    };

    init (inputGain, 0.005, dbToGain (s.inputDb));
    init (outputGain, 0.005, dbToGain (s.outputDb));
    init (muteGain, 0.005, s.tunerMute ? 0.0 : 1.0);
    init (gateEnable, 0.010, flag (s.gateOn));
    init (eqEnable, 0.020, flag (s.eqOn));
    init (lowCutHz, 0.020, s.lowHz);
    init (highCutHz, 0.020, s.highHz);
    init (mudHz, 0.020, s.mudHz);
    init (mudDb, 0.020, s.mudDb);
    init (speed, 0.020, s.speed);
    init (threshold, 0.020, s.thresholdDb);
    init (gateCharacter, 0.020, flag (s.gateTight));
    for (int i = 0; i < numSlopeVariants; ++i)
    {
        init (lowSlopeWeights + i, 0.020, flag (s.lowSlope == i));
        init (highSlopeWeights + i, 0.020, flag (s.highSlope == i));
    }

    gateThreshold.reset (s.thresholdDb);

    equaliser.clearState();
    designFilters (s.lowHz, s.highHz, s.mudHz, s.mudDb, true);
}

void ChainEngine::useWideLanes (bool shouldUse) noexcept
{
#if VELMORA_LANES_AVX
    wideLanes = shouldUse && processorHasAvx();
#else
    wideLanes = false;
    (void) shouldUse;
#endif
}

void ChainEngine::designFilters (double lowHz, double highHz, double mudHz, double mudDb, bool force) noexcept
{
    // != rather than ==: a NaN never matches, so it is designed as before.
    if (force || lowHz != designedLowHz)
    {
        CutFilterBank bank;
        designCutBank (bank, sampleRate, lowHz, true);
        equaliser.lowCut.setCoefficients (bank);
        designedLowHz = lowHz;
    }

    if (force || highHz != designedHighHz)
    {
        CutFilterBank bank;
        designCutBank (bank, sampleRate, highHz, false);
        equaliser.highCut.setCoefficients (bank);
        designedHighHz = highHz;
    }

    if (force || mudHz != designedMudHz || mudDb != designedMudDb)
    {
        BiquadSection section;
        designBell (section, sampleRate, mudHz, mudDb);
        equaliser.bell.setCoefficients (0, section);
        designedMudHz = mudHz;
        designedMudDb = mudDb;
    }

    // At 0 dB with its state at rest the bell is a pass-through; between refreshes it stays one.
    equaliser.bellPassesThrough = equaliser.bell.isPassingThrough (0);
}

void ChainEngine::process (float* const* channels, int numChannels, int numSamples, const ChainSettings& s,
                           TunerTap* tap, float& inputPeak, float& outputPeak) noexcept
{
    // Whoever calls: a glide toward 0 must end at 0 rather than stall on a subnormal number, so
    // that the slope weights come to rest, and no tail of a filter or the gate runs on numbers
    // that slow every operation down.
    const ScopedFlushToZero flushToZero;

    auto& target = smoothers.targets;
    target[inputGain] = dbToGain (s.inputDb);
    target[outputGain] = dbToGain (s.outputDb);
    target[muteGain] = s.tunerMute ? 0.0 : 1.0;
    target[gateEnable] = flag (s.gateOn);
    target[eqEnable] = flag (s.eqOn);
    target[lowCutHz] = s.lowHz;
    target[highCutHz] = s.highHz;
    target[mudHz] = s.mudHz;
    target[mudDb] = s.mudDb;
    target[speed] = s.speed;
    target[threshold] = s.thresholdDb;
    target[gateCharacter] = flag (s.gateTight);
    for (int i = 0; i < numSlopeVariants; ++i)
    {
        target[(size_t) (lowSlopeWeights + i)] = flag (s.lowSlope == i);
        target[(size_t) (highSlopeWeights + i)] = flag (s.highSlope == i);
    }

    // Channel 1's filter state is left alone while only channel 0 runs.
    const Block block { channels, numSamples, tap, findHeardVariants() };
    float inPeak = 0.0f, outPeak = 0.0f; // locals: the channel writes cannot alias them
    if (numChannels >= 2)
        processFrames<2> (block, inPeak, outPeak);
    else if (numChannels == 1)
        processFrames<1> (block, inPeak, outPeak);
    else
        processFrames<0> (block, inPeak, outPeak);

    inputPeak = inPeak;
    outputPeak = outPeak;
}

ChainEngine::HeardVariants ChainEngine::findHeardVariants() const noexcept
{
    HeardVariants heard;
    if (! smoothers.isSettled (lowSlopeWeights, numSlopeWeights))
        return heard;

    const auto onlyNonZero = [this] (int first)
    {
        int found = -1;
        for (int v = 0; v < numSlopeVariants; ++v)
            if (smoothers.values[(size_t) (first + v)] != 0.0)
                found = found < 0 ? v : numSlopeVariants; // a second one: none is alone
        return found < numSlopeVariants ? found : -1;
    };
    const int low = onlyNonZero (lowSlopeWeights), high = onlyNonZero (highSlopeWeights);
    if (low >= 0 && high >= 0)
        heard = { true, low, high };
    return heard;
}

template <int numChannels>
void ChainEngine::processFrames (const Block& block, float& inPeak, float& outPeak) noexcept
{
    if (block.heard.atRest)
        processFrames<numChannels, true> (block, inPeak, outPeak);
    else
        processFrames<numChannels, false> (block, inPeak, outPeak);
}

template <int numChannels, bool slopesAtRest>
void ChainEngine::processFrames (const Block& block, float& inputPeak, float& outPeak) noexcept
{
    const auto& value = smoothers.values;
    float* const* channels = block.channels;

    // With the slope weights at rest they need no step, and each bank has one variant heard.
    const StereoEqualiser::RestingWeights resting { block.heard.low, block.heard.high,
                                                    value[(size_t) (lowSlopeWeights + block.heard.low)],
                                                    value[(size_t) (highSlopeWeights + block.heard.high)] };

    // The block runs in stretches that end where the coefficients are next refreshed. A first
    // pass steps the controls, the tuner tap and the gate frame by frame and keeps, per frame,
    // the gated input and the controls that the equaliser and the output use; a second pass runs
    // those with the stretch's coefficients. Every frame gets the same numbers as in one pass.
    constexpr int firstKept = slopesAtRest ? eqEnable : 0;
    alignas (16) double gated[coefficientRefreshInterval][2];
    alignas (16) double rows[coefficientRefreshInterval][rowLength];
    double gateGain = 1.0;
    // Locals that nothing else can reach, so that they can stay in registers.
    GateState gateState = gate;
    float inPeak = inputPeak;

    for (int start = 0; start < block.numSamples;)
    {
        const int length = std::min (block.numSamples - start,
                                     coefficientRefreshInterval - (int) (sampleCounter % coefficientRefreshInterval));
        const bool refresh = sampleCounter % coefficientRefreshInterval == 0; // on the stretch's first frame
        sampleCounter += (std::uint32_t) length;

        for (int i = 0; i < length; ++i)
        {
            smoothers.step (slopesAtRest ? numSlopeWeights : 0);
            gateThreshold.set (value[threshold]);

            if (i == 0 && refresh)
                designFilters (value[lowCutHz], value[highCutHz], value[mudHz], value[mudDb], false);

            double* x = gated[i];
            double level = 0.0;
            for (int c = 0; c < numChannels; ++c)
            {
                const float in = channels[c][start + i];
                x[c] = isNonFinite (in) ? 0.0 : (double) in * value[inputGain];
                level = std::max (level, std::abs (x[c]));
            }
            inPeak = std::max (inPeak, (float) level);

            if constexpr (numChannels > 0)
                if (block.tap != nullptr)
                    block.tap->push (x[0]);

            gateGain = stepGate (gateState, level, gateThreshold, { value[speed], value[gateCharacter], value[gateEnable] },
                                 gateCoefficients);

            if constexpr (numChannels > 0)
            {
                using L = Lanes<numChannels>;
                (L::broadcast (gateGain) * L::load (x)).store (x);
                for (int k = firstKept; k < rowLength; k += 2)
                    Lanes<2>::load (&value[(size_t) k]).store (&rows[i][k]);
            }
        }

        if constexpr (numChannels > 0)
        {
            const Stretch stretch { channels, start, length, gated, rows };
            if constexpr (slopesAtRest)
                equalise<numChannels> (stretch, resting, outPeak);
            else
                equalise<numChannels> (stretch, FrameWeights {}, outPeak);
        }

        start += length;
    }

    gate = gateState;
    inputPeak = inPeak;

    // Only the value after the last sample is ever read.
    if (block.numSamples > 0)
        gainReductionDb = gateGainReductionDb (gateGain);
}

template <int numChannels, class Weights>
void ChainEngine::equalise (const Stretch& stretch, const Weights& weights, float& outPeak) noexcept
{
    alignas (16) double equalised[coefficientRefreshInterval][2];
    const auto run = [&] (const auto& weightsAt)
    {
#if VELMORA_LANES_AVX
        if constexpr (numChannels == 2)
            if (wideLanes)
                return equaliser.processPairs (stretch.gated, equalised, stretch.length, weightsAt);
#endif
        equaliser.process<numChannels> (stretch.gated, equalised, stretch.length, weightsAt);
    };
    if constexpr (std::is_same_v<Weights, FrameWeights>)
        run (RowWeights { stretch.rows });
    else
        run (BlockWeights { weights });

    using L = Lanes<numChannels>;
    float peak = outPeak; // a local: the channel writes cannot alias it
    for (int i = 0; i < stretch.length; ++i)
        writeFrame (stretch, i, L::load (stretch.gated[i]), L::load (equalised[i]), peak);
    outPeak = peak;
}

template <int numChannels>
void ChainEngine::writeFrame (const Stretch& stretch, int i, Lanes<numChannels> g, Lanes<numChannels> e,
                              float& outPeak) noexcept
{
    using L = Lanes<numChannels>;
    const double* row = stretch.rows[i];
    const L eq = (e - g) * L::broadcast (row[eqEnable]) + g;
    const L y = eq * L::broadcast (row[outputGain]) * L::broadcast (row[muteGain]);

    for (int c = 0; c < numChannels; ++c)
    {
        const auto out = (float) y.lane (c);
        stretch.channels[c][stretch.start + i] = out;
        outPeak = std::max (outPeak, std::abs (out));
    }
}
} // namespace velmora
