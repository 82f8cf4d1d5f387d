#pragma once

#include "Equaliser.h"
#include "LaneArithmetic.h"

#include <array>

namespace velmora
{
// One filter section for both channels: the coefficients (the same for both) held once per lane
// so that a pair of lanes loads them in one go, and the signal state of channel 0 in lane 0 and
// of channel 1 in lane 1. The step is BiquadSection::process, lane by lane.
struct alignas (16) SectionLanes
{
    double b0[2] { 1.0, 1.0 }, b1[2] {}, b2[2] {}, a1[2] {}, a2[2] {};
    double s1[2] {}, s2[2] {};

    void setCoefficients (const BiquadSection& design) noexcept;
    void clearState() noexcept { s1[0] = s1[1] = s2[0] = s2[1] = 0.0; }
    // The section as channel c sees it.
    BiquadSection channel (int c) const noexcept { return { b0[0], b1[0], b2[0], a1[0], a2[0], s1[c], s2[c] }; }

    template <int n>
    Lanes<n> process (Lanes<n> x) noexcept
    {
        using L = Lanes<n>;
        const L y = L::load (b0) * x + L::load (s1);
        const L newS1 = L::load (b1) * x - L::load (a1) * y + L::load (s2);
        const L newS2 = L::load (b2) * x - L::load (a2) * y;
        newS1.zeroBelow (BiquadSection::flushBelow).store (s1);
        newS2.zeroBelow (BiquadSection::flushBelow).store (s2);
        return y;
    }

    // The same step for a first-order section, whose b2 and a2 are 0: its second state word is
    // then 0 x - 0 y, a zero that the flush makes +0, and stays so. Adding +0 to the first word
    // changes nothing but a -0 into +0, which the flush does anyway, so the word is left out.
    // (x and y are always finite here.)
    template <int n>
    Lanes<n> processFirstOrder (Lanes<n> x) noexcept
    {
        using L = Lanes<n>;
        const L y = L::load (b0) * x + L::load (s1);
        (L::load (b1) * x - L::load (a1) * y).zeroBelow (BiquadSection::flushBelow).store (s1);
        return y;
    }

    // Whether the section passes its input through unchanged (up to the sign of a zero) and
    // keeps its state at +0: b0 is 1, b1 equals a1 and b2 equals a2 (the mid bell at 0 dB), and
    // both state words are +0. It then stays so for as long as its coefficients do.
    bool isPassingThrough() const noexcept;

    // The same step for a second-order cut section, whose design makes b2 equal to b0: the
    // product b0 x serves for both, which is the same number as b2 x.
    template <int n>
    Lanes<n> processCut (Lanes<n> x) noexcept
    {
        using L = Lanes<n>;
        const L b0x = L::load (b0) * x;
        const L y = b0x + L::load (s1);
        const L newS1 = L::load (b1) * x - L::load (a1) * y + L::load (s2);
        const L newS2 = b0x - L::load (a2) * y;
        newS1.zeroBelow (BiquadSection::flushBelow).store (s1);
        newS2.zeroBelow (BiquadSection::flushBelow).store (s2);
        return y;
    }
};

// The five slope variants of a cut filter for both channels: only the sections each variant
// uses, variant after variant (1 + 1 + 2 + 3 + 4).
struct CutBankLanes
{
    static constexpr int numSections = 11;
    std::array<SectionLanes, numSections> sections {};

    static constexpr int firstSection (int variant) noexcept { return variant <= 1 ? variant : variant * (variant - 1) / 2 + 1; }

    void setCoefficients (const CutFilterBank& design) noexcept;
    void clearState() noexcept;
    CutFilterBank channel (int c) const noexcept;

    // Runs x through every variant; out[v] is variant v's output.
    template <int n>
    void run (Lanes<n> x, Lanes<n>* out) noexcept
    {
        out[0] = sections[0].processFirstOrder (x);
        out[1] = sections[1].processCut (x);

        auto y = sections[2].processCut (x);
        out[2] = sections[3].processCut (y);

        y = sections[4].processCut (x);
        y = sections[5].processCut (y);
        out[3] = sections[6].processCut (y);

        y = sections[7].processCut (x);
        y = sections[8].processCut (y);
        y = sections[9].processCut (y);
        out[4] = sections[10].processCut (y);
    }

    // Runs x through every variant and returns the weighted sum of their outputs, the sum
    // starting from 0 and taking the variants in order.
    template <int n>
    Lanes<n> process (Lanes<n> x, const double* weights) noexcept
    {
        using L = Lanes<n>;
        L out[numSlopeVariants];
        run (x, out);
        L sum = L::broadcast (0.0) + L::broadcast (weights[0]) * out[0];
        for (int v = 1; v < numSlopeVariants; ++v)
            sum = sum + L::broadcast (weights[v]) * out[v];
        return sum;
    }

    // The same sum when every weight but that of `heard` is exactly 0: each other term is then
    // a zero, and adding a zero to the sum changes nothing (the sum, starting from 0 + the
    // first term, is never -0), so the sum is 0 + weight x out[heard]. Every variant still runs.
    template <int n>
    Lanes<n> process (Lanes<n> x, int heard, Lanes<n> weight) noexcept
    {
        Lanes<n> out[numSlopeVariants];
        run (x, out);
        return Lanes<n>::broadcast (0.0) + weight * out[heard];
    }
};

// The equaliser of both channels (low cut, mid bell, high cut), run one or two lanes at a time:
// lane 0 is channel 0, lane 1 channel 1. With one lane, channel 1's state is left as it is.
struct StereoEqualiser
{
    CutBankLanes lowCut;  // high-pass
    SectionLanes bell;
    CutBankLanes highCut; // low-pass

    void clearState() noexcept
    {
        lowCut.clearState();
        bell.clearState();
        highCut.clearState();
    }

    ChannelFilters channel (int c) const noexcept { return { lowCut.channel (c), highCut.channel (c), bell.channel (c) }; }


    // Set by whoever changes the bell's coefficients or state (see SectionLanes::isPassingThrough):
    // while true, the bell's step is x + 0, its state staying +0.
    bool bellPassesThrough = false;

    template <int n>
    Lanes<n> process (Lanes<n> x, const double* lowWeights, const double* highWeights) noexcept
    {
        const auto low = lowCut.process (x, lowWeights);
        return highCut.process (processBell (low), highWeights);
    }

    // With one slope variant heard in each bank (see CutBankLanes::process).
    template <int n>
    Lanes<n> process (Lanes<n> x, int lowHeard, Lanes<n> lowWeight, int highHeard, Lanes<n> highWeight) noexcept
    {
        const auto low = lowCut.process (x, lowHeard, lowWeight);
        return highCut.process (processBell (low), highHeard, highWeight);
    }

private:
    template <int n>
    Lanes<n> processBell (Lanes<n> x) noexcept
    {
        // 1 x + 0, and the state words stay +0 (b1 x - a1 x and b2 x - a2 x are zeros).
        if (bellPassesThrough)
            return x + Lanes<n>::broadcast (0.0);
        return bell.process (x);
    }
};
} // namespace velmora
