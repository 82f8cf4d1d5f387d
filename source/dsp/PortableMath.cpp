#include "PortableMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// Only exact operations of IEEE double arithmetic are used (+ - * /, floor, frexp and building a
// power of two), each series summed in a fixed order, so every conforming platform gives the same
// bits. The source files of the audio path are compiled without contracting a * b + c into one
// fused operation.
namespace velmora::portable
{
namespace
{
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// ln 2 in two parts: the high part has its low bits clear, so k * ln2High is exact for |k| < 2^11.
constexpr double ln2High = 6.93147180369123816490e-01;
constexpr double ln2Low = 1.90821492927058770002e-10;
constexpr double invLn2 = 1.44269504088896338700e+00;
constexpr double ln10 = 2.30258509299404568402e+00;
constexpr double invLn10 = 4.34294481903251827651e-01;

// pi / 2 in three parts, each with its low bits clear, for the reduction of moderate arguments.
constexpr double halfPi1 = 1.57079632673412561417e+00;
constexpr double halfPi2 = 6.07710050630396597660e-11;
constexpr double halfPi3 = 2.02226624871116645580e-21;
constexpr double twoOverPi = 6.36619772367581382433e-01;

// 2^k for a normal exponent, -1022 <= k <= 1023.
double powerOfTwo (int k) noexcept
{
    const auto bits = static_cast<std::uint64_t> (k + 1023) << 52;
    double d;
    std::memcpy (&d, &bits, sizeof d);
    return d;
}

// x * 2^k, with the rounding of one multiplication where the result is subnormal.
double scaleByPowerOfTwo (double x, int k) noexcept
{
    if (k > 1023)
        return x * powerOfTwo (1023) * powerOfTwo (k - 1023);
    if (k < -1022)
        return x * powerOfTwo (-1022) * powerOfTwo (k + 1022);
    return x * powerOfTwo (k);
}

// exp(r) for |r| <= ln 2 / 2: its Taylor series to r^13 (the rest is under 1e-17).
double expSeries (double r) noexcept
{
    constexpr double c[] = { 1.0 / 6227020800.0, 1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0,
                             1.0 / 362880.0,     1.0 / 40320.0,     1.0 / 5040.0,     1.0 / 720.0,
                             1.0 / 120.0,        1.0 / 24.0,        1.0 / 6.0,        1.0 / 2.0 };
    double p = c[0];
    for (int i = 1; i < 12; ++i)
        p = p * r + c[i];
    return 1.0 + (r + r * r * p);
}

// sin(r) and cos(r) for |r| <= pi / 4: their Taylor series to r^19 and r^20.
double sinSeries (double r) noexcept
{
    constexpr double c[] = { -1.0 / 121645100408832000.0, 1.0 / 355687428096000.0, -1.0 / 1307674368000.0,
                             1.0 / 6227020800.0,          -1.0 / 39916800.0,       1.0 / 362880.0,
                             -1.0 / 5040.0,               1.0 / 120.0,             -1.0 / 6.0 };
    const double s = r * r;
    double p = c[0];
    for (int i = 1; i < 9; ++i)
        p = p * s + c[i];
    return r + r * s * p;
}

double cosSeries (double r) noexcept
{
    constexpr double c[] = { 1.0 / 2432902008176640000.0, -1.0 / 6402373705728000.0, 1.0 / 20922789888000.0,
                             -1.0 / 87178291200.0,        1.0 / 479001600.0,         -1.0 / 3628800.0,
                             1.0 / 40320.0,               -1.0 / 720.0,              1.0 / 24.0 };
    const double s = r * r;
    double p = c[0];
    for (int i = 1; i < 9; ++i)
        p = p * s + c[i];
    const double half = 0.5 * s;
    return (1.0 - half) + s * s * p;
}

// x = k * pi / 2 + r with |r| <= about pi / 4; the quadrant k modulo 4.
struct Reduced
{
    double r;
    int quadrant;
};

Reduced reduce (double x) noexcept
{
    const double k = std::floor (x * twoOverPi + 0.5);
    const double r = ((x - k * halfPi1) - k * halfPi2) - k * halfPi3;
    const auto quadrant = static_cast<int> (static_cast<std::int64_t> (k) & 3); // two's complement: k mod 4
    return { r, quadrant };
}

// Beyond this the three-part reduction loses accuracy; the audio path never comes near it.
constexpr double largestReducedArgument = 1.0e6;
} // namespace

double exp (double x) noexcept
{
    if (x != x)
        return x;
    if (x > 709.782712893384)
        return infinity;
    if (x < -745.1332191019412)
        return 0.0;

    const double k = std::floor (x * invLn2 + 0.5);
    const double r = (x - k * ln2High) - k * ln2Low;
    return scaleByPowerOfTwo (expSeries (r), static_cast<int> (k));
}

double log (double x) noexcept
{
    if (x != x || x == infinity)
        return x;
    if (x < 0.0)
        return nan;
    if (x == 0.0)
        return -infinity;

    int k = 0;
    double m = std::frexp (x, &k); // x = m * 2^k, 0.5 <= m < 1
    if (m < 0.70710678118654752440)
    {
        m *= 2.0;
        --k;
    }

    // log(m) = 2 atanh(f) with f = (m - 1) / (m + 1), |f| < 0.172: the series to f^23.
    const double f = (m - 1.0) / (m + 1.0);
    const double s = f * f;
    double p = 1.0 / 23.0;
    for (int n = 21; n >= 3; n -= 2)
        p = p * s + 1.0 / n;
    const double logM = 2.0 * f + 2.0 * f * s * p;
    const double kd = static_cast<double> (k);
    return kd * ln2High + (logM + kd * ln2Low);
}

double log10 (double x) noexcept { return log (x) * invLn10; }

double pow (double base, double exponent) noexcept
{
    if (exponent == 0.0)
        return 1.0;
    return exp (exponent * log (base));
}

double decibelsToGain (double dB) noexcept { return exp (dB * (ln10 / 20.0)); }

double sin (double x) noexcept
{
    if (! (std::abs (x) <= largestReducedArgument))
        return x != x || std::abs (x) == infinity ? nan : std::sin (x);

    const auto [r, quadrant] = reduce (x);
    switch (quadrant)
    {
        case 0: return sinSeries (r);
        case 1: return cosSeries (r);
        case 2: return -sinSeries (r);
        default: return -cosSeries (r);
    }
}

double cos (double x) noexcept
{
    if (! (std::abs (x) <= largestReducedArgument))
        return x != x || std::abs (x) == infinity ? nan : std::cos (x);

    const auto [r, quadrant] = reduce (x);
    switch (quadrant)
    {
        case 0: return cosSeries (r);
        case 1: return -sinSeries (r);
        case 2: return -cosSeries (r);
        default: return sinSeries (r);
    }
}

double tan (double x) noexcept
{
    if (! (std::abs (x) <= largestReducedArgument))
        return x != x || std::abs (x) == infinity ? nan : std::tan (x);

    const auto [r, quadrant] = reduce (x);
    const double s = sinSeries (r), c = cosSeries (r);
    return (quadrant & 1) == 0 ? s / c : -c / s;
}
} // namespace velmora::portable
