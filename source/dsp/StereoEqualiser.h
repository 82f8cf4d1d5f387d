#pragma once

#include "Equaliser.h"
#include "LaneArithmetic.h"

namespace velmora
{
// Filter sections of both channels side by side: section k's words sit in lanes 2k (channel 0)
// and 2k + 1 (channel 1) of every array, so that one section of both channels loads as a pair
// of lanes and two neighbouring sections as four. The coefficients are the same in both
// channels' lanes. Each step is BiquadSection::process, lane by lane; `lane` is the first lane
// of the section (of the first of the two sections, with four lanes). Pairs of lanes are 16-byte
// aligned; four lanes are loaded unaligned.
template <int numSections>
struct alignas (16) SectionLanes
{
    static constexpr int numLanes = 2 * numSections;
    double b0[numLanes], b1[numLanes] {}, b2[numLanes] {}, a1[numLanes] {}, a2[numLanes] {};
    double s1[numLanes] {}, s2[numLanes] {};

    SectionLanes() noexcept
    {
        for (auto& b : b0)
            b = 1.0;
    }

    void setCoefficients (int section, const BiquadSection& design) noexcept
    {
        for (int lane = 2 * section; lane < 2 * section + 2; ++lane)
        {
            b0[lane] = design.b0;
            b1[lane] = design.b1;
            b2[lane] = design.b2;
            a1[lane] = design.a1;
            a2[lane] = design.a2;
        }
    }

    void clearState() noexcept
    {
        for (int lane = 0; lane < numLanes; ++lane)
            s1[lane] = s2[lane] = 0.0;
    }

    // The section as channel c sees it.
    BiquadSection channel (int section, int c) const noexcept
    {
        const int lane = 2 * section;
        return { b0[lane], b1[lane], b2[lane], a1[lane], a2[lane], s1[lane + c], s2[lane + c] };
    }

    // The step of the section at `lane` on one or two lanes, its state words held by the caller
    // (loaded from s1 and s2 before a stretch of frames and stored back after it).
    template <int n>
    Lanes<n> process (int lane, Lanes<n> x, Lanes<n>& state1, Lanes<n>& state2) const noexcept
    {
        using L = Lanes<n>;
        const L y = L::load (b0 + lane) * x + state1;
        const L newS1 = L::load (b1 + lane) * x - L::load (a1 + lane) * y + state2;
        state2 = (L::load (b2 + lane) * x - L::load (a2 + lane) * y).zeroBelow (BiquadSection::flushBelow);
        state1 = newS1.zeroBelow (BiquadSection::flushBelow);
        return y;
    }

    // The same step for a first-order section, whose b2 and a2 are 0: its second state word is
    // then 0 x - 0 y, a zero that the flush makes +0, and stays so. Adding +0 to the first word
    // changes nothing but a -0 into +0, which the flush does anyway, so the word is left out.
    // (x and y are always finite here.)
    template <int n>
    Lanes<n> processFirstOrder (int lane, Lanes<n> x, Lanes<n>& state1) const noexcept
    {
        using L = Lanes<n>;
        const L y = L::load (b0 + lane) * x + state1;
        state1 = (L::load (b1 + lane) * x - L::load (a1 + lane) * y).zeroBelow (BiquadSection::flushBelow);
        return y;
    }

    // The same step for a second-order cut section, whose design makes b2 equal to b0: the
    // product b0 x serves for both, which is the same number as b2 x.
    template <int n>
    Lanes<n> processCut (int lane, Lanes<n> x, Lanes<n>& state1, Lanes<n>& state2) const noexcept
    {
        using L = Lanes<n>;
        const L b0x = L::load (b0 + lane) * x;
        const L y = b0x + state1;
        state1 = (L::load (b1 + lane) * x - L::load (a1 + lane) * y + state2).zeroBelow (BiquadSection::flushBelow);
        state2 = (b0x - L::load (a2 + lane) * y).zeroBelow (BiquadSection::flushBelow);
        return y;
    }

#if VELMORA_LANES_AVX
    // processCut on two neighbouring sections at once (four lanes).
    VELMORA_AVX_TARGET Lanes<4> processCutPair (int lane, Lanes<4> x, Lanes<4>& state1, Lanes<4>& state2) const noexcept
    {
        using L = Lanes<4>;
        const L b0x = L::load (b0 + lane) * x;
        const L y = b0x + state1;
        state1 = (L::load (b1 + lane) * x - L::load (a1 + lane) * y + state2).zeroBelow (BiquadSection::flushBelow);
        state2 = (b0x - L::load (a2 + lane) * y).zeroBelow (BiquadSection::flushBelow);
        return y;
    }
#endif

    // Whether a section passes its input through unchanged (up to the sign of a zero) and
    // keeps its state at +0: b0 is 1, b1 equals a1 and b2 equals a2 (the mid bell at 0 dB), and
    // both state words are +0. It then stays so for as long as its coefficients do.
    bool isPassingThrough (int section) const noexcept
    {
        for (int lane = 2 * section; lane < 2 * section + 2; ++lane)
            if (! (b0[lane] == 1.0 && b1[lane] == a1[lane] && b2[lane] == a2[lane] && isPositiveZero (s1[lane])
                   && isPositiveZero (s2[lane])))
                return false;
        return true;
    }

private:
    static bool isPositiveZero (double x) noexcept { return x == 0.0 && ! std::signbit (x); }
};

// The five slope variants of a cut filter for both channels: only the sections each variant
// uses (1 + 1 + 2 + 3 + 4), placed so that sections which run side by side on the same
// frame are neighbours: the first sections of the 48 and 36 dB/oct variants, of the 24 and
// 12 dB/oct variants, the second and the third sections of the 48 and 36 dB/oct variants, the
// last sections of the 48 and 24 dB/oct variants, and the first-order section on its own.
struct CutBankLanes
{
    static constexpr int numSections = 11;
    SectionLanes<numSections> sections;

    // The section slot of section i of variant v.
    static int slot (int variant, int section) noexcept
    {
        static constexpr int slots[numSlopeVariants][maxSectionsPerVariant] = {
            { 10 }, { 3 }, { 2, 9 }, { 1, 5, 7 }, { 0, 4, 6, 8 }
        };
        return slots[variant][section];
    }

    void setCoefficients (const CutFilterBank& design) noexcept;
    void clearState() noexcept { sections.clearState(); }
    CutFilterBank channel (int c) const noexcept;

    // Runs a stretch of frames through every variant, on one lane (channel 0, channel 1's state
    // left as it is) or two, every state word held in locals meanwhile: frame i's input is in[i],
    // and take (i, out) receives its variants' outputs.
    template <int n, class Take>
    void run (const double (*in)[2], int length, Take&& take) noexcept
    {
        using L = Lanes<n>;
        auto& s = sections;
        L s1[numSections], s2[numSections];
        for (int k = 0; k < numSections; ++k)
        {
            s1[k] = L::load (s.s1 + 2 * k);
            s2[k] = L::load (s.s2 + 2 * k);
        }

        for (int i = 0; i < length; ++i)
        {
            const L x = L::load (in[i]);
            L out[numSlopeVariants];
            out[0] = s.processFirstOrder (2 * 10, x, s1[10]);
            out[1] = s.processCut (2 * 3, x, s1[3], s2[3]);
            out[2] = s.processCut (2 * 9, s.processCut (2 * 2, x, s1[2], s2[2]), s1[9], s2[9]);
            auto y = s.processCut (2 * 1, x, s1[1], s2[1]);
            y = s.processCut (2 * 5, y, s1[5], s2[5]);
            out[3] = s.processCut (2 * 7, y, s1[7], s2[7]);
            y = s.processCut (2 * 0, x, s1[0], s2[0]);
            y = s.processCut (2 * 4, y, s1[4], s2[4]);
            y = s.processCut (2 * 6, y, s1[6], s2[6]);
            out[4] = s.processCut (2 * 8, y, s1[8], s2[8]);
            take (i, out);
        }

        for (int k = 0; k < numSections; ++k)
        {
            s1[k].store (s.s1 + 2 * k);
            s2[k].store (s.s2 + 2 * k);
        }
    }

#if VELMORA_LANES_AVX
    // run on both channels, the neighbouring sections two at a time (four lanes).
    template <class Take>
    VELMORA_AVX_TARGET void runPairs (const double (*in)[2], int length, Take&& take) noexcept
    {
        using L = Lanes<4>;
        auto& s = sections;
        // The state of the sections paired as in run (lanes 0, 4, 8, 12 and 16) and of the
        // first-order section (lane 20).
        L first43s1 = L::load (s.s1), first43s2 = L::load (s.s2);
        L first21s1 = L::load (s.s1 + 4), first21s2 = L::load (s.s2 + 4);
        L second43s1 = L::load (s.s1 + 8), second43s2 = L::load (s.s2 + 8);
        L third43s1 = L::load (s.s1 + 12), third43s2 = L::load (s.s2 + 12);
        L last42s1 = L::load (s.s1 + 16), last42s2 = L::load (s.s2 + 16);
        auto firstOrderS1 = Lanes<2>::load (s.s1 + 20);

        for (int i = 0; i < length; ++i)
        {
            const auto x = Lanes<2>::load (in[i]);
            const L xx = L::join (x, x);
            Lanes<2> out[numSlopeVariants];
            out[0] = s.processFirstOrder (20, x, firstOrderS1);
            const L first43 = s.processCutPair (0, xx, first43s1, first43s2);
            const L first21 = s.processCutPair (4, xx, first21s1, first21s2);
            out[1] = first21.high();
            const L second43 = s.processCutPair (8, first43, second43s1, second43s2);
            const L third43 = s.processCutPair (12, second43, third43s1, third43s2);
            out[3] = third43.high();
            const L last42 = s.processCutPair (16, L::joinLows (third43, first21), last42s1, last42s2);
            out[4] = last42.low();
            out[2] = last42.high();
            take (i, out);
        }

        first43s1.store (s.s1), first43s2.store (s.s2);
        first21s1.store (s.s1 + 4), first21s2.store (s.s2 + 4);
        second43s1.store (s.s1 + 8), second43s2.store (s.s2 + 8);
        third43s1.store (s.s1 + 12), third43s2.store (s.s2 + 12);
        last42s1.store (s.s1 + 16), last42s2.store (s.s2 + 16);
        firstOrderS1.store (s.s1 + 20);
    }
#endif

    // The weighted sum of the variants' outputs, starting from 0 and taking them in order.
    template <int n>
    static Lanes<n> mix (const Lanes<n>* out, const double* weights) noexcept
    {
        using L = Lanes<n>;
        L sum = L::broadcast (0.0) + L::broadcast (weights[0]) * out[0];
        for (int v = 1; v < numSlopeVariants; ++v)
            sum = sum + L::broadcast (weights[v]) * out[v];
        return sum;
    }

    // The same sum when every weight but that of `heard` is exactly 0: each other term is then
    // a zero, and adding a zero to the sum changes nothing (the sum, starting from 0 + the
    // first term, is never -0), so the sum is 0 + weight x out[heard].
    template <int n>
    static Lanes<n> mix (const Lanes<n>* out, int heard, Lanes<n> weight) noexcept
    {
        return Lanes<n>::broadcast (0.0) + weight * out[heard];
    }
};

// The equaliser of both channels (low cut, mid bell, high cut), run a stretch of frames at a
// time. Every slope variant runs on every frame; the weights pick what is heard, either one
// weight per variant or, at rest, the one variant heard in each bank and its weight.
struct StereoEqualiser
{
    CutBankLanes lowCut;  // high-pass
    SectionLanes<1> bell;
    CutBankLanes highCut; // low-pass

    struct RestingWeights
    {
        int lowHeard, highHeard;
        double low, high;
    };

    void clearState() noexcept
    {
        lowCut.clearState();
        bell.clearState();
        highCut.clearState();
    }

    ChannelFilters channel (int c) const noexcept { return { lowCut.channel (c), highCut.channel (c), bell.channel (0, c) }; }

    // Set by whoever changes the bell's coefficients or state (see SectionLanes::isPassingThrough):
    // while true, the bell's step is x + 0, its state staying +0.
    bool bellPassesThrough = false;

    // A stretch of frames, in[i] through the equaliser into out[i], on one lane (channel 0,
    // channel 1's state left as it is) or two, every state word held in locals over the stretch;
    // weightsAt (i) gives frame i's weights.
    template <int n, class WeightsAt>
    void process (const double (*in)[2], double (*out)[2], int length, const WeightsAt& weightsAt) noexcept
    {
        using L = Lanes<n>;
        auto bellS1 = L::load (bell.s1), bellS2 = L::load (bell.s2);
        lowCut.run<n> (in, length, [&] (int i, const L* variants)
        {
            processBell (mixLow (variants, weightsAt (i)), bellS1, bellS2).store (out[i]);
        });
        bellS1.store (bell.s1);
        bellS2.store (bell.s2);

        highCut.run<n> (out, length, [&] (int i, const L* variants) { mixHigh (variants, weightsAt (i)).store (out[i]); });
    }

#if VELMORA_LANES_AVX
    // The same on both channels, the cut filters' sections two at a time (four lanes).
    template <class WeightsAt>
    VELMORA_AVX_TARGET void processPairs (const double (*in)[2], double (*out)[2], int length,
                                          const WeightsAt& weightsAt) noexcept
    {
        using L = Lanes<2>;
        auto bellS1 = L::load (bell.s1), bellS2 = L::load (bell.s2);
        lowCut.runPairs (in, length, [&] (int i, const L* variants)
        {
            processBell (mixLow (variants, weightsAt (i)), bellS1, bellS2).store (out[i]);
        });
        bellS1.store (bell.s1);
        bellS2.store (bell.s2);

        highCut.runPairs (out, length, [&] (int i, const L* variants) { mixHigh (variants, weightsAt (i)).store (out[i]); });
 #if defined(_MSC_VER) && ! defined(__clang__)
        _mm256_zeroupper(); // the caller's SSE code runs on
 #endif
    }
#endif

private:
    template <int n>
    Lanes<n> processBell (Lanes<n> x, Lanes<n>& state1, Lanes<n>& state2) const noexcept
    {
        // 1 x + 0, and the state words stay +0 (b1 x - a1 x and b2 x - a2 x are zeros).
        if (bellPassesThrough)
            return x + Lanes<n>::broadcast (0.0);
        return bell.process (0, x, state1, state2);
    }

    // Weights given per variant, low cut then high cut.
    template <int n>
    static Lanes<n> mixLow (const Lanes<n>* out, const double* w) noexcept { return CutBankLanes::mix (out, w); }
    template <int n>
    static Lanes<n> mixHigh (const Lanes<n>* out, const double* w) noexcept { return CutBankLanes::mix (out, w + numSlopeVariants); }

    template <int n>
    static Lanes<n> mixLow (const Lanes<n>* out, const RestingWeights& w) noexcept
    {
        return CutBankLanes::mix (out, w.lowHeard, Lanes<n>::broadcast (w.low));
    }
    template <int n>
    static Lanes<n> mixHigh (const Lanes<n>* out, const RestingWeights& w) noexcept
    {
        return CutBankLanes::mix (out, w.highHeard, Lanes<n>::broadcast (w.high));
    }
};
} // namespace velmora
