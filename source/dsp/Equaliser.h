#pragma once

#include "BiquadSection.h"

#include <array>

namespace velmora
{
constexpr int numSlopeVariants = 5;
constexpr int maxSectionsPerVariant = 4;

// Five slope variants of a cut filter (6, 12, 24, 36, 48 dB/oct), each up to four sections.
// Every variant runs all the time so a slope change can crossfade between settled filters.
struct CutFilterBank
{
    std::array<std::array<BiquadSection, maxSectionsPerVariant>, numSlopeVariants> variants {};

    static constexpr int sectionsUsed (int variant) noexcept { return variant == 0 ? 1 : variant; }

    void clearState() noexcept;

    // Runs x through every variant and returns the weighted sum of their outputs.
    double process (double x, const double* weights) noexcept
    {
        double sum = 0.0;
        for (int v = 0; v < numSlopeVariants; ++v)
        {
            auto& sections = variants[(size_t) v];
            double y = x;
            for (int i = 0; i < sectionsUsed (v); ++i)
                y = sections[(size_t) i].process (y);
            sum += weights[v] * y;
        }
        return sum;
    }
};

struct ChannelFilters
{
    CutFilterBank lowCut;  // high-pass
    CutFilterBank highCut; // low-pass
    BiquadSection bell;

    void clearState() noexcept;
    // Takes the other channel's coefficients and keeps this channel's signal state.
    void copyCoefficientsFrom (const ChannelFilters& other) noexcept;
};

// Butterworth pole-pair Q of section i in an order-N filter.
double butterworthQ (int order, int section) noexcept;

void designCutBank (CutFilterBank& bank, double sampleRate, double frequency, bool highPass) noexcept;
void designBell (BiquadSection& section, double sampleRate, double frequency, double gainDb) noexcept;

// Low cut, mid bell, high cut for one sample of one channel.
inline double processEqualiser (ChannelFilters& f, double x, const double* lowWeights, const double* highWeights) noexcept
{
    const double low = f.lowCut.process (x, lowWeights);
    const double mid = f.bell.process (low);
    return f.highCut.process (mid, highWeights);
}
} // namespace velmora
