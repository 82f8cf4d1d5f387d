/*
 * Checks the functions of velmora::portable against the C library in two ways. One test draws
 * 20000 points for each row of a table and bounds the distance between the two results, counted in
 * representable doubles by ulpsApart. The other pins single arguments whose answers are known:
 * zeros, infinities, NaN, overflow and underflow.
 */
#include "dsp/PortableMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

// The audio path's own exponential, logarithm and trigonometry: within a few units in the last
// place of the C library's across the arguments the filters and gains use, and the C library's
// answers for the special values.
namespace
{
namespace pm = velmora::portable;

// Distance in units in the last place between two finite doubles.
std::int64_t ulpsApart (double a, double b)
{
    const auto ordered = [] (double d)
    {
        std::int64_t i;
        std::memcpy (&i, &d, sizeof i);
        // Negative doubles have the sign bit set and their bits rise with magnitude, so they are
        // mirrored to keep the integers in numeric order. -0.0 has the bits of the int64 minimum
        // and becomes 0, the same as +0.0; the negative subnormal nearest zero becomes -1.
        return i < 0 ? std::numeric_limits<std::int64_t>::min() - i : i;
    };
    const auto d = ordered (a) - ordered (b);
    return d < 0 ? -d : d;
}

TEST (PortableMath, StaysWithinAFewUnitsInTheLastPlace)
{
    struct Case
    {
        const char* name;
        std::function<double (double)> ours, reference;
        double from, to;
        std::int64_t maxUlps;
    };
    // The exp range stays inside the normal doubles, which end near 709.8 and -708.4, and tan
    // stops short of its pole at 1.571. The dB reference rounds x / 20 first, and the power
    // multiplies that relative error by up to 5 ln 10 = 11.5 at -100 dB.
    const Case cases[] = {
        { "exp", [] (double x) { return pm::exp (x); }, [] (double x) { return std::exp (x); }, -700.0, 700.0, 2 },
        { "exp, small", [] (double x) { return pm::exp (x); }, [] (double x) { return std::exp (x); }, -1.0e-3, 1.0e-3, 1 },
        { "log", [] (double x) { return pm::log (x); }, [] (double x) { return std::log (x); }, 1.0e-300, 1.0e300, 2 },
        { "log near 1", [] (double x) { return pm::log (x); }, [] (double x) { return std::log (x); }, 0.9, 1.1, 2 },
        { "log10", [] (double x) { return pm::log10 (x); }, [] (double x) { return std::log10 (x); }, 1.0e-6, 1.0, 3 },
        { "dB to gain", [] (double x) { return pm::decibelsToGain (x); }, [] (double x) { return std::pow (10.0, x / 20.0); }, -100.0, 30.0, 24 },
        { "pow (0.1, x)", [] (double x) { return pm::pow (0.1, x); }, [] (double x) { return std::pow (0.1, x); }, 0.0, 1.0, 4 },
        { "sin", [] (double x) { return pm::sin (x); }, [] (double x) { return std::sin (x); }, -6.3, 6.3, 2 },
        { "cos", [] (double x) { return pm::cos (x); }, [] (double x) { return std::cos (x); }, -3.1, 3.1, 2 },
        { "tan", [] (double x) { return pm::tan (x); }, [] (double x) { return std::tan (x); }, 1.0e-5, 1.5, 4 },
    };

    std::mt19937_64 random (7);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Wide positive ranges are sampled evenly in the logarithm, or nearly all points would
        // fall in the top decade. For "log" the quotient 1e300 / 1e-300 overflows to infinity,
        // which still passes the test; "pow (0.1, x)" starts at 0 and stays linear.
        const bool logarithmic = c.from > 0.0 && c.to / c.from > 1.0e3;
        std::uniform_real_distribution<double> spread (logarithmic ? std::log (c.from) : c.from, logarithmic ? std::log (c.to) : c.to);
        for (int i = 0; i < 20000; ++i)
        {
            const double x = logarithmic ? std::exp (spread (random)) : spread (random);
            // The first miss ends the whole test, so later rows are not run.
            ASSERT_LE (ulpsApart (c.ours (x), c.reference (x)), c.maxUlps) << x;
        }
    }
}

TEST (PortableMath, SpecialValues)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ (pm::exp (0.0), 1.0);
    EXPECT_EQ (pm::exp (-inf), 0.0);
    EXPECT_EQ (pm::exp (inf), inf);
    // The largest finite double is about e^709.8 and the smallest subnormal about e^-744.4, so 800
    // must overflow and -800 must round to zero.
    EXPECT_EQ (pm::exp (800.0), inf);
    EXPECT_EQ (pm::exp (-800.0), 0.0);
    EXPECT_GT (pm::exp (-740.0), 0.0); // subnormal, not flushed
    EXPECT_EQ (pm::log (1.0), 0.0);
    EXPECT_EQ (pm::log (0.0), -inf);
    EXPECT_EQ (pm::log (inf), inf);
    EXPECT_TRUE (std::isnan (pm::log (-1.0)));
    EXPECT_EQ (pm::log (std::numeric_limits<double>::denorm_min()), std::log (std::numeric_limits<double>::denorm_min()));
    EXPECT_EQ (pm::pow (0.1, 0.0), 1.0);
    EXPECT_EQ (pm::sin (0.0), 0.0);
    EXPECT_EQ (pm::cos (0.0), 1.0);
    EXPECT_EQ (pm::tan (0.0), 0.0);
    // NaN compares unequal even to itself, so these need isnan instead of EXPECT_EQ.
    for (const double x : { nan, inf, -inf })
    {
        EXPECT_TRUE (std::isnan (pm::sin (x)));
        EXPECT_TRUE (std::isnan (pm::cos (x)));
        EXPECT_TRUE (std::isnan (pm::tan (x)));
    }
    EXPECT_TRUE (std::isnan (pm::exp (nan)));
    EXPECT_TRUE (std::isnan (pm::log (nan)));
}
} // namespace
