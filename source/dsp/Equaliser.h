#pragma once

#include "BiquadSection.h"

#include <array>

namespace velmora
{
constexpr int numSlopeVariants = 5;
constexpr int maxSectionsPerVariant = 4;

// Five slope variants of a cut filter (6, 12, 24, 36, 48 dB/oct), each up to four sections.
// Every variant runs all the time so a slope change can crossfade between settled filters
// (StereoEqualiser runs them; this is the design and how one channel sees it).
struct CutFilterBank
{
    std::array<std::array<BiquadSection, maxSectionsPerVariant>, numSlopeVariants> variants {};

    static constexpr int sectionsUsed (int variant) noexcept { return variant == 0 ? 1 : variant; }
};

// The equaliser's sections as one channel sees them.
struct ChannelFilters
{
    CutFilterBank lowCut;  // high-pass
    CutFilterBank highCut; // low-pass
    BiquadSection bell;
};

// Butterworth pole-pair Q of section i in an order-N filter.
double butterworthQ (int order, int section) noexcept;

void designCutBank (CutFilterBank& bank, double sampleRate, double frequency, bool highPass) noexcept;
void designBell (BiquadSection& section, double sampleRate, double frequency, double gainDb) noexcept;
} // namespace velmora
