#include "ResponseMeasurement.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using namespace dsptest;

constexpr double fs = 48000.0;
constexpr size_t ms = 48; // samples per millisecond

// A steady tone through the engine, with the settings changed once at `changeAt`.
std::vector<float> runWithChange (const ChainSettings& before, const ChainSettings& after, double toneHz, size_t changeAt,
                                  size_t length)
{
    auto y = generate (length, [&] (size_t i) { return 0.5 * std::sin (2.0 * pi * toneHz * (double) i / fs); });
    ChainEngine engine;
    engine.prepare (fs, before);
    process (engine, before, { &y }, 0, changeAt);
    process (engine, after, { &y }, changeAt, length);
    return y;
}

TEST (EqualiserTransitions, SlopeChangesAndMidFrequencyJumpsAreClickFree)
{
    struct Case
    {
        const char* what;
        void (*before) (ChainSettings&);
        void (*after) (ChainSettings&);
        double toneHz;
    };
    const Case cases[] = {
        { "low cut 12 to 48 dB/oct", [] (ChainSettings& s) { s.lowHz = 80.0; s.lowSlope = 1; },
          [] (ChainSettings& s) { s.lowSlope = 4; }, 120.0 },
        { "low cut 48 to 6 dB/oct", [] (ChainSettings& s) { s.lowHz = 300.0; s.lowSlope = 4; },
          [] (ChainSettings& s) { s.lowSlope = 0; }, 200.0 },
        { "high cut 12 to 48 dB/oct", [] (ChainSettings& s) { s.highHz = 1000.0; s.highSlope = 1; },
          [] (ChainSettings& s) { s.highSlope = 4; }, 900.0 },
        { "mid 150 to 5000 Hz at +12 dB", [] (ChainSettings& s) { s.mudHz = 150.0; s.mudDb = 12.0; },
          [] (ChainSettings& s) { s.mudHz = 5000.0; }, 100.0 },
        { "mid 5000 to 150 Hz at -12 dB", [] (ChainSettings& s) { s.mudHz = 5000.0; s.mudDb = -12.0; },
          [] (ChainSettings& s) { s.mudHz = 150.0; }, 100.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto before = neutralSettings();
        c.before (before);
        auto after = before;
        c.after (after);

        const size_t changeAt = 500 * ms, length = 900 * ms;
        const auto y = runWithChange (before, after, c.toneHz, changeAt, length);

        // No click: no sample-to-sample step beyond the steady tone's own, before or after. (A
        // fast glide of the bell releases its stored energy as a short, smooth ringing that
        // can be a little steeper than the tone itself, hence the margin.)
        const double steady = std::max (peakStep (y, changeAt - 100 * ms, changeAt), peakStep (y, length - 100 * ms, length));
        EXPECT_LE (peakStep (y, changeAt - 1, changeAt + 200 * ms), 1.25 * steady);

        // A hard switch between the two settled filters would show: splicing the output of an
        // engine that always had the new settings onto this one at the change jumps far more.
        const auto settled = runWithChange (after, after, c.toneHz, changeAt, length);
        EXPECT_GT (std::abs ((double) settled[changeAt] - y[changeAt - 1]), 10.0 * steady);

        // And the change did happen: the tone's level or phase moved.
        const auto toneBefore = toneAt (y, changeAt - 100 * ms, 100 * ms, c.toneHz, fs);
        const auto toneAfter = toneAt (y, length - 100 * ms, 100 * ms, c.toneHz, fs);
        EXPECT_GT (std::abs (toneAfter - toneBefore), 0.02);
    }
}

TEST (EqualiserTransitions, EqOffLeavesUnderOnePercentOfTheEqualiserAfter100ms)
{
    struct Case
    {
        const char* what;
        void (*set) (ChainSettings&);
    };
    const Case cases[] = {
        { "defaults", [] (ChainSettings&) {} },
        { "steep cuts and a boost",
          [] (ChainSettings& s) { s.lowHz = 500.0; s.lowSlope = 4; s.highHz = 1000.0; s.highSlope = 4; s.mudHz = 700.0; s.mudDb = 12.0; } },
        { "gentle cuts and a dip",
          [] (ChainSettings& s) { s.lowHz = 20.0; s.lowSlope = 0; s.highHz = 20000.0; s.highSlope = 0; s.mudHz = 5000.0; s.mudDb = -12.0; } },
    };

    std::mt19937 rng (9);
    std::uniform_real_distribution<double> noise (-0.5, 0.5);
    const auto input = generate (400 * ms, [&] (size_t) { return noise (rng); });
    const size_t switchAt = 200 * ms;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto on = velmora::defaultChainSettings();
        on.gateOn = false;
        c.set (on);
        auto off = on;
        off.eqOn = false;

        // Three engines on the same input: EQ always on, always off, and switched off at switchAt.
        auto filtered = input, unfiltered = input, switched = input;
        ChainEngine a, b, sw;
        a.prepare (fs, on);
        b.prepare (fs, off);
        sw.prepare (fs, on);
        process (a, on, { &filtered }, 0, input.size());
        process (b, off, { &unfiltered }, 0, input.size());
        process (sw, on, { &switched }, 0, switchAt);
        process (sw, off, { &switched }, switchAt, input.size());

        const size_t from = switchAt + 100 * ms, to = from + 10 * ms;
        const double difference = peakAbsDifference (filtered, unfiltered, from, to);
        ASSERT_GT (difference, 0.01); // the equaliser does change this signal
        EXPECT_LT (peakAbsDifference (switched, unfiltered, from, to), 0.01 * difference);
        // A fade, not a cut: 5 ms after the switch most of the equaliser is still there.
        EXPECT_GT (peakAbsDifference (switched, unfiltered, switchAt + 5 * ms, switchAt + 6 * ms),
                   0.5 * peakAbsDifference (filtered, unfiltered, switchAt + 5 * ms, switchAt + 6 * ms));
    }
}
} // namespace
