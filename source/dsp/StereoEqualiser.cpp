/*
 * Moves cut-filter sections between the per-channel bank layout and the two-channel lanes, both
 * ways through slot().
 */
#include "StereoEqualiser.h"

namespace velmora
{
// Writes coefficients only; the running state words stay as they are.
void CutBankLanes::setCoefficients (const CutFilterBank& design) noexcept
{
    for (int v = 0; v < numSlopeVariants; ++v)
        for (int i = 0; i < CutFilterBank::sectionsUsed (v); ++i)
            sections.setCoefficients (slot (v, i), design.variants[(size_t) v][(size_t) i]);
}

CutFilterBank CutBankLanes::channel (int c) const noexcept
{
    // Sections a variant doesn't use have no lanes, so they stay as constructed here.
    CutFilterBank bank;
    for (int v = 0; v < numSlopeVariants; ++v)
        for (int i = 0; i < CutFilterBank::sectionsUsed (v); ++i)
            bank.variants[(size_t) v][(size_t) i] = sections.channel (slot (v, i), c);
    return bank;
}
} // namespace velmora
