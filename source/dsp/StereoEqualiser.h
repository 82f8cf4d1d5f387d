#pragma once

#include "Equaliser.h"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #define VELMORA_STEREO_EQ_SSE2 1
 #include <emmintrin.h>
#else
 #define VELMORA_STEREO_EQ_SSE2 0
#endif

namespace velmora
{
// Runs both channels through the equaliser in lock step. On SSE2 the two channels share one
// register, one lane each: the same operations in the same order as processEqualiser, so each
// lane's result is bit for bit what the channel would give on its own. Both channels must hold
// the same coefficients (ChainEngine designs channel 0 and copies it to channel 1); the signal
// state stays in each channel's sections.
#if VELMORA_STEREO_EQ_SSE2
namespace stereo_detail
{
inline __m128d stepSections (BiquadSection& left, BiquadSection& right, __m128d x) noexcept
{
    const __m128d y = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (left.b0), x), _mm_set_pd (right.s1, left.s1));
    __m128d s1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (_mm_set1_pd (left.b1), x), _mm_mul_pd (_mm_set1_pd (left.a1), y)),
                             _mm_set_pd (right.s2, left.s2));
    __m128d s2 = _mm_sub_pd (_mm_mul_pd (_mm_set1_pd (left.b2), x), _mm_mul_pd (_mm_set1_pd (left.a2), y));

    // |s| < 1e-25 becomes 0, as in BiquadSection::process (NaN compares false and is kept).
    const __m128d magnitude = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
    const __m128d tiny = _mm_set1_pd (BiquadSection::flushBelow);
    s1 = _mm_andnot_pd (_mm_cmplt_pd (_mm_and_pd (s1, magnitude), tiny), s1);
    s2 = _mm_andnot_pd (_mm_cmplt_pd (_mm_and_pd (s2, magnitude), tiny), s2);

    _mm_storel_pd (&left.s1, s1);
    _mm_storeh_pd (&right.s1, s1);
    _mm_storel_pd (&left.s2, s2);
    _mm_storeh_pd (&right.s2, s2);
    return y;
}

inline __m128d processBank (CutFilterBank& left, CutFilterBank& right, __m128d x, const double* weights) noexcept
{
    __m128d sum = _mm_setzero_pd();
    for (int v = 0; v < numSlopeVariants; ++v)
    {
        __m128d y = x;
        for (int i = 0; i < CutFilterBank::sectionsUsed (v); ++i)
            y = stepSections (left.variants[(size_t) v][(size_t) i], right.variants[(size_t) v][(size_t) i], y);
        sum = _mm_add_pd (sum, _mm_mul_pd (_mm_set1_pd (weights[v]), y));
    }
    return sum;
}
} // namespace stereo_detail
#endif

// x0 and x1 are replaced by the equaliser outputs of channel 0 and channel 1.
inline void processEqualiserStereo (ChannelFilters& left, ChannelFilters& right, double& x0, double& x1,
                                    const double* lowWeights, const double* highWeights) noexcept
{
#if VELMORA_STEREO_EQ_SSE2
    using namespace stereo_detail;
    __m128d x = _mm_set_pd (x1, x0);
    x = processBank (left.lowCut, right.lowCut, x, lowWeights);
    x = stepSections (left.bell, right.bell, x);
    x = processBank (left.highCut, right.highCut, x, highWeights);
    x0 = _mm_cvtsd_f64 (x);
    x1 = _mm_cvtsd_f64 (_mm_unpackhi_pd (x, x));
#else
    x0 = processEqualiser (left, x0, lowWeights, highWeights);
    x1 = processEqualiser (right, x1, lowWeights, highWeights);
#endif
}
} // namespace velmora
