#pragma once

#include "ChainSettings.h"
#include "Equaliser.h"
#include "NoiseGate.h"
#include "OnePoleSmoother.h"
#include "StereoEqualiser.h"
#include "TunerTap.h"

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
    // block's peaks. tap, if not null, is pushed channel 0 after the input trim, every frame.
    void process (float* const* channels, int numChannels, int numSamples, const ChainSettings& settings,
                  TunerTap* tap, float& inputPeak, float& outputPeak) noexcept;

    // Whether the equaliser runs its cut filters' sections two at a time where the processor
    // allows (AVX) for stereo; the same numbers either way. On by default.
    void useWideLanes (bool shouldUse) noexcept;
    bool usesWideLanes() const noexcept { return wideLanes; }

    // Whether the slope weights have come to rest with one variant heard per bank, so that a block
    // runs only those (the resting path).
    bool slopesAtRest() const noexcept { return findHeardVariants().atRest; }

    double getSampleRate() const noexcept { return sampleRate; }
    double getGainReductionDb() const noexcept { return gainReductionDb; }
    const GateState& getGateState() const noexcept { return gate; }
    // The filter sections as one channel sees them (coefficients and that channel's state).
    ChannelFilters getChannelFilters (int channel) const noexcept { return equaliser.channel (channel); }

private:
    // Designs the filters whose frequency or gain differs from the last design (every one when
    // forced): the same values give the same coefficients, so an unchanged design is kept.
    void designFilters (double lowHz, double highHz, double mudHz, double mudDb, bool force) noexcept;
    // The one slope variant of each bank that is heard while the weights are at rest.
    struct HeardVariants
    {
        bool atRest = false; // every weight at rest, all but one per bank exactly 0
        int low = 0, high = 0;
    };
    HeardVariants findHeardVariants() const noexcept;

    struct Block
    {
        float* const* channels;
        int numSamples;
        TunerTap* tap;
        HeardVariants heard;
    };
    template <int numChannels>
    void processFrames (const Block& block, float& inputPeak, float& outputPeak) noexcept;
    template <int numChannels, bool slopesAtRest>
    void processFrames (const Block& block, float& inputPeak, float& outputPeak) noexcept;

    // The controls that the equaliser and the output take per frame, the slope weights first.
    static constexpr int rowLength = 14; // up to muteGain, rounded up to pairs

    // A stretch of frames between coefficient refreshes, gated, with their controls.
    struct Stretch
    {
        float* const* channels;
        int start, length;
        const double (*gated)[2];
        const double (*rows)[rowLength];
    };
    // The equaliser, output level and mute over a stretch. The slope weights are the block's
    // resting ones (StereoEqualiser::RestingWeights) or, given FrameWeights, each row's own.
    struct FrameWeights
    {
    };
    // Frame i's slope weights, as the equaliser takes them with a whole stretch.
    struct RowWeights
    {
        const double (*rows)[rowLength];
        const double* operator() (int i) const noexcept { return rows[i] + lowSlopeWeights; }
    };
    struct BlockWeights
    {
        const StereoEqualiser::RestingWeights& weights;
        const StereoEqualiser::RestingWeights& operator() (int) const noexcept { return weights; }
    };
    template <int numChannels, class Weights>
    void equalise (const Stretch& stretch, const Weights& weights, float& outputPeak) noexcept;
    // One frame's output: the equaliser output e blended with the gated g, output gain and mute.
    template <int numChannels>
    void writeFrame (const Stretch& stretch, int i, Lanes<numChannels> g, Lanes<numChannels> e, float& outputPeak) noexcept;

    double sampleRate = 48000.0;
    std::uint32_t sampleCounter = 0; // unsigned so that wrapping after ~24 h at 48 kHz is defined
    GateState gate;
    GateCoefficients gateCoefficients;
    GateThreshold gateThreshold;

    // Every smoothed control, one entry each. The slope weights come first, five per bank, so
    // that the step can leave them out while they are at rest.
    enum Smoothed
    {
        lowSlopeWeights,                                       // 20 ms
        highSlopeWeights = lowSlopeWeights + numSlopeVariants, // 20 ms
        numSlopeWeights = 2 * numSlopeVariants,
        eqEnable = numSlopeWeights, // 20 ms
        outputGain,                 // linear, 5 ms
        muteGain,                   // 0 when the tuner mutes, else 1; 5 ms
        inputGain,                  // linear, 5 ms
        gateEnable,                 // 10 ms
        lowCutHz,                   // and everything below: 20 ms
        highCutHz,
        mudHz,
        mudDb,
        speed,
        threshold,     // dB
        gateCharacter, // 0 "Smooth", 1 "Tight"
        numSmoothed
    };
    static_assert (rowLength == muteGain + 1 + (muteGain + 1) % 2);
    OnePoleSmootherBank<numSmoothed + numSmoothed % 2> smoothers;

    // Both channels' filter sections side by side (see SectionLanes); the coefficients are shared.
    StereoEqualiser equaliser;
#if VELMORA_LANES_AVX
    bool wideLanes = processorHasAvx();
#else
    bool wideLanes = false;
#endif
    double designedLowHz = 0.0, designedHighHz = 0.0, designedMudHz = 0.0, designedMudDb = 0.0;
    double gainReductionDb = 0.0;
};
} // namespace velmora
