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

// Four lanes with AVX on x86-64, in functions compiled for AVX (VELMORA_AVX_TARGET) that run only
// where the processor has it (processorHasAvx); the rest of the code stays SSE2. By default with
// GCC and Clang; on Windows only where the build has every aligned vector move assembled as an
// unaligned one (VELMORA_UNALIGNED_VECTOR_MOVES, set with MinGW's -Wa,-muse-unaligned-vector-move):
// Windows keeps the stack 16-byte aligned, and GCC spills the 32-byte AVX registers with moves
// that demand 32. Not with MSVC, which without /arch:AVX encodes the SSE2 code around the AVX
// code the legacy way, at the cost of a state transition on older processors.
// VELMORA_LANES_AVX=0 leaves it out anywhere.
#ifndef VELMORA_LANES_AVX
 #if VELMORA_LANES_SSE2 && defined(__x86_64__) && (! defined(_WIN32) || defined(VELMORA_UNALIGNED_VECTOR_MOVES))
  #define VELMORA_LANES_AVX 1
 #else
  #define VELMORA_LANES_AVX 0
 #endif
#endif

#if VELMORA_LANES_AVX
 #include <immintrin.h>
 #if defined(_MSC_VER) && ! defined(__clang__)
  #include <intrin.h>
  #define VELMORA_AVX_TARGET
 #else
  #define VELMORA_AVX_TARGET __attribute__ ((target ("avx")))
 #endif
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
#endif

#if VELMORA_LANES_AVX
// Two filter sections of two channels each, or two channels of two sections: the lanes are two
// pairs, low (lanes 0, 1) and high (lanes 2, 3).
template <>
struct Lanes<4>
{
    __m256d v;

    VELMORA_AVX_TARGET static Lanes load (const double* p) noexcept { return { _mm256_loadu_pd (p) }; }
    VELMORA_AVX_TARGET static Lanes broadcast (double x) noexcept { return { _mm256_set1_pd (x) }; }
    VELMORA_AVX_TARGET void store (double* p) const noexcept { _mm256_storeu_pd (p, v); }

    VELMORA_AVX_TARGET static Lanes join (Lanes<2> low, Lanes<2> high) noexcept
    {
        return { _mm256_insertf128_pd (_mm256_castpd128_pd256 (low.v), high.v, 1) };
    }
    // The low pair of a, then the low pair of b.
    VELMORA_AVX_TARGET static Lanes joinLows (Lanes a, Lanes b) noexcept { return { _mm256_permute2f128_pd (a.v, b.v, 0x20) }; }
    VELMORA_AVX_TARGET Lanes<2> low() const noexcept { return { _mm256_castpd256_pd128 (v) }; }
    VELMORA_AVX_TARGET Lanes<2> high() const noexcept { return { _mm256_extractf128_pd (v, 1) }; }

    VELMORA_AVX_TARGET friend Lanes operator+ (Lanes a, Lanes b) noexcept { return { _mm256_add_pd (a.v, b.v) }; }
    VELMORA_AVX_TARGET friend Lanes operator- (Lanes a, Lanes b) noexcept { return { _mm256_sub_pd (a.v, b.v) }; }
    VELMORA_AVX_TARGET friend Lanes operator* (Lanes a, Lanes b) noexcept { return { _mm256_mul_pd (a.v, b.v) }; }

    // As Lanes<2>::zeroBelow: not-less-than, unordered (NaN) counting as true.
    VELMORA_AVX_TARGET Lanes zeroBelow (double limit) const noexcept
    {
        const __m256d magnitude = _mm256_and_pd (v, _mm256_castsi256_pd (_mm256_set1_epi64x (0x7fffffffffffffffLL)));
        return { _mm256_and_pd (_mm256_cmp_pd (magnitude, _mm256_set1_pd (limit), _CMP_NLT_US), v) };
    }
};

// Whether this processor and its operating system run AVX code.
inline bool processorHasAvx() noexcept
{
 #if defined(_MSC_VER) && ! defined(__clang__)
    int info[4];
    __cpuid (info, 1);
    const bool osSavesState = (info[2] & (1 << 27)) != 0, hasAvx = (info[2] & (1 << 28)) != 0;
    return osSavesState && hasAvx && (_xgetbv (0) & 6) == 6;
 #else
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx");
 #endif
}
#endif

#if ! VELMORA_LANES_SSE2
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
