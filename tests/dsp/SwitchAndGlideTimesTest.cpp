#include "ResponseMeasurement.h"

#include <gtest/gtest.h>

#include <limits>

// The time constants of the engine's switches and glides, measured from what the engine does
// rather than from its smoothers: for each change, how many samples it takes to cover a given
// fraction of its step. A one-pole glide with time constant T covers the fraction f after
// -ln (1 - f) T: 1 - 1/e after T, a quarter after 0.29 T, 90 % after 2.3 T.
namespace
{
using namespace dsptest;

constexpr double fs = 48000.0;
constexpr size_t ms = 48; // samples per millisecond
constexpr double never = std::numeric_limits<double>::infinity();

using SamplesToReach = std::function<double (double fraction)>;

// 3 kHz is 16 samples per period at 48 kHz; at 0.1 it stays 20 dB under a 0 dB threshold.
constexpr double toneHz = 3000.0;
constexpr size_t period = 16;
double tone (size_t i) { return 0.1 * std::sin (2.0 * pi * toneHz * (double) i / fs); }

// Switches that crossfade between two paths that keep running. The output of an engine switched
// from `before` to `after` is then (1 - w) x the output of an engine that kept `before` plus w x
// the output of one that always had `after`, so the crossfade weight w can be read off the three
// outputs (a least-squares fit over one period of the tone).
SamplesToReach crossfade (ChainSettings before, ChainSettings after)
{
    return [=] (double fraction)
    {
        const size_t changeAt = 100 * ms, length = changeAt + 200 * ms;
        const auto input = generate (length, tone);
        auto kept = input, fresh = input, switched = input;
        ChainEngine a, b, s;
        a.prepare (fs, before);
        b.prepare (fs, after);
        s.prepare (fs, before);
        process (a, before, { &kept }, 0, length);
        process (b, after, { &fresh }, 0, length);
        process (s, before, { &switched }, 0, changeAt);
        process (s, after, { &switched }, changeAt, length);

        for (size_t n = changeAt; n + period <= length; ++n)
        {
            double along = 0.0, norm = 0.0;
            for (size_t i = n; i < n + period; ++i)
            {
                const double d = (double) fresh[i] - kept[i];
                along += ((double) switched[i] - kept[i]) * d;
                norm += d * d;
            }
            if (along / norm >= fraction)
                return (double) (n - changeAt) + 0.5 * (double) period; // the window's centre
        }
        return never;
    };
}

// Speed and character set the closed gate's release time T; in silence its gain falls by
// exp (-1 / (fs T)) per sample, so two consecutive gains give T, and T gives the smoothed control.
SamplesToReach releaseGlide (void (*change) (ChainSettings&), double (*progressFromReleaseMs) (double))
{
    return [=] (double fraction)
    {
        auto s = velmora::defaultChainSettings();
        s.eqOn = false;
        s.gateTight = false;
        s.speed = 0.0;
        ChainEngine engine;
        engine.prepare (fs, s);
        std::vector<float> silence (1, 0.0f);
        for (size_t n = 0; n < 20 * ms; ++n)
            process (engine, s, { &silence }, 0, 1);

        change (s);
        double previous = engine.getGateState().gain;
        for (size_t n = 1; n <= 200 * ms; ++n)
        {
            process (engine, s, { &silence }, 0, 1);
            const double gain = engine.getGateState().gain;
            const double releaseMs = -1000.0 / (fs * std::log (gain / previous));
            if (progressFromReleaseMs (releaseMs) >= fraction)
                return (double) n;
            previous = gain;
        }
        return never;
    };
}

// The threshold glide, read from when the gate opens: a steady level the fraction f of the way
// down from the old threshold to the new one opens the gate once the glide has covered f.
double samplesUntilTheGateOpens (double fraction)
{
    auto s = velmora::defaultChainSettings();
    s.eqOn = false;
    s.thresholdDb = -20.0;
    ChainEngine engine;
    engine.prepare (fs, s);
    const auto level = (float) fromDb (-20.0 - 40.0 * fraction);
    std::vector<float> x (1);
    for (size_t n = 0; n < 20 * ms; ++n)
    {
        x[0] = level;
        process (engine, s, { &x }, 0, 1);
    }
    if (engine.getGateState().open)
        return 0.0; // the level was meant to be under the old threshold

    s.thresholdDb = -60.0;
    for (size_t n = 1; n <= 200 * ms; ++n)
    {
        x[0] = level;
        process (engine, s, { &x }, 0, 1);
        if (engine.getGateState().open)
            return (double) n;
    }
    return never;
}

ChainSettings with (ChainSettings s, void (*change) (ChainSettings&))
{
    change (s);
    return s;
}

TEST (SwitchAndGlideTimes, EachChangeCoversItsStepWithItsTimeConstant)
{
    auto gateClosed = velmora::defaultChainSettings(); // 0 dB threshold: the tone keeps the gate shut
    gateClosed.eqOn = false;
    gateClosed.thresholdDb = 0.0;
    const auto highCutAt1k = with (neutralSettings(), [] (ChainSettings& s) { s.highHz = 1000.0; s.highSlope = 0; });
    const auto lowCutAt9k = with (neutralSettings(), [] (ChainSettings& s) { s.lowHz = 9000.0; s.lowSlope = 0; });

    struct Case
    {
        const char* what;
        double timeConstantMs;
        SamplesToReach samplesToReach;
    };
    const Case cases[] = {
        { "gate switched off", 10.0, crossfade (gateClosed, with (gateClosed, [] (ChainSettings& s) { s.gateOn = false; })) },
        { "EQ switched on", 20.0,
          crossfade (with (highCutAt1k, [] (ChainSettings& s) { s.eqOn = false; s.highSlope = 4; }),
                     with (highCutAt1k, [] (ChainSettings& s) { s.highSlope = 4; })) },
        { "low cut 6 to 48 dB/oct", 20.0, crossfade (lowCutAt9k, with (lowCutAt9k, [] (ChainSettings& s) { s.lowSlope = 4; })) },
        { "high cut 48 to 6 dB/oct", 20.0,
          crossfade (with (highCutAt1k, [] (ChainSettings& s) { s.highSlope = 4; }), highCutAt1k) },
        // At speed 0 the release is 500 ms for "Smooth" and 100 ms for "Tight".
        { "gate character Smooth to Tight", 20.0,
          releaseGlide ([] (ChainSettings& s) { s.gateTight = true; }, [] (double t) { return (500.0 - t) / 400.0; }) },
        // For "Smooth" the release is 500 ms x 0.06 ^ (speed / 100).
        { "gate speed 0 to 100", 20.0,
          releaseGlide ([] (ChainSettings& s) { s.speed = 100.0; }, [] (double t) { return std::log (t / 500.0) / std::log (0.06); }) },
        { "threshold -20 to -60 dB", 20.0, samplesUntilTheGateOpens },
    };

    for (const auto& c : cases)
        for (double fraction : { 0.25, 1.0 - 1.0 / std::exp (1.0), 0.9 })
        {
            SCOPED_TRACE (testing::Message() << c.what << ", " << fraction << " of the step");
            const double expected = -std::log (1.0 - fraction) * c.timeConstantMs * fs / 1000.0;
            EXPECT_NEAR (c.samplesToReach (fraction), expected, 0.05 * expected);
        }
}
} // namespace
