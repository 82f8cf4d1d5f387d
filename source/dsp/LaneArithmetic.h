#pragma once

#include <cmath>

// SSE2 where the target has it (every x86-64); elsewhere, or built with VELMORA_LANES_SSE2=0,
// plain per-lane code.
#ifndef VELMORA_LANES_SSE2
 #if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
  #define VELMORA_LANES_SSE2 1
 #else
  #define VELMORA_LANES_SSE2 0
 #endif
#endif

#if VELMORA_LANES_SSE2
 #include <emmintrin.h>
#endif

namespace velmora
{
// Double-precision arithmetic on one or two independent lanes, for running the two channels of
// a filter in lock step. Every operation works lane by lane, exactly as the scalar code would on
// each lane alone (no reordering, no fused multiply-add), so a lane's results are bit for bit
// those of the scalar computation. Operands are written in the same order as in the scalar code:
// a * b + c is (a * b) + c.
template <int numLanes>
struct Lanes;

template <>
struct Lanes<1>
{
    double v;

    static Lanes load (const double* p) noexcept { return { *p }; }
    static Lanes broadcast (double x) noexcept { return { x }; }
    void store (double* p) const noexcept { *p = v; }
    double lane (int) const noexcept { return v; }

    friend Lanes operator+ (Lanes a, Lanes b) noexcept { return { a.v + b.v }; }
    friend Lanes operator- (Lanes a, Lanes b) noexcept { return { a.v - b.v }; }
    friend Lanes operator* (Lanes a, Lanes b) noexcept { return { a.v * b.v }; }

    // 0 where |x| < limit, else x unchanged (NaN included).
    Lanes zeroBelow (double limit) const noexcept { return { std::abs (v) < limit ? 0.0 : v }; }
};

#if VELMORA_LANES_SSE2
template <>
struct Lanes<2>
{
    __m128d v;

    static Lanes load (const double* p) noexcept { return { _mm_load_pd (p) }; } // p 16-byte aligned
    static Lanes broadcast (double x) noexcept { return { _mm_set1_pd (x) }; }
    void store (double* p) const noexcept { _mm_store_pd (p, v); }
    double lane (int i) const noexcept { return i == 0 ? _mm_cvtsd_f64 (v) : _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

    friend Lanes operator+ (Lanes a, Lanes b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
    friend Lanes operator- (Lanes a, Lanes b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
    friend Lanes operator* (Lanes a, Lanes b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }

    Lanes zeroBelow (double limit) const noexcept
    {
        // Keep x where not (|x| < limit): NaN compares unordered and is kept, as in the scalar test.
        const __m128d magnitude = _mm_and_pd (v, _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL)));
        return { _mm_and_pd (_mm_cmpnlt_pd (magnitude, _mm_set1_pd (limit)), v) };
    }
};
#else
template <>
struct Lanes<2>
{
    double v[2];

    static Lanes load (const double* p) noexcept { return { { p[0], p[1] } }; }
    static Lanes broadcast (double x) noexcept { return { { x, x } }; }
    void store (double* p) const noexcept { p[0] = v[0], p[1] = v[1]; }
    double lane (int i) const noexcept { return v[i]; }

    friend Lanes operator+ (Lanes a, Lanes b) noexcept { return { { a.v[0] + b.v[0], a.v[1] + b.v[1] } }; }
    friend Lanes operator- (Lanes a, Lanes b) noexcept { return { { a.v[0] - b.v[0], a.v[1] - b.v[1] } }; }
    friend Lanes operator* (Lanes a, Lanes b) noexcept { return { { a.v[0] * b.v[0], a.v[1] * b.v[1] } }; }

    Lanes zeroBelow (double limit) const noexcept
    {
        return { { std::abs (v[0]) < limit ? 0.0 : v[0], std::abs (v[1]) < limit ? 0.0 : v[1] } };
    }
};
#endif
} // namespace velmora
