#include "ResponseMeasurement.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace dsptest;

constexpr double fs = 48000.0;
constexpr double thresholdDb = -50.0;

// The engine with its equaliser off, fed steady levels: the output divided by the input is the
// gate's effective gain, sample by sample.
class GateProbe
{
public:
    explicit GateProbe (bool tight, double speed = 70.0)
    {
        settings.eqOn = false;
        settings.gateTight = tight;
        settings.speed = speed;
        settings.thresholdDb = thresholdDb;
        engine.prepare (fs, settings);
    }

    // Feeds `ms` milliseconds at a steady level on channel 0 (and `otherLevel` on channel 1 when
    // given) and returns the gain seen on channel 0 (0 where the level is 0).
    std::vector<double> feed (double level, double ms, double otherLevel = -1.0, std::vector<double>* otherGain = nullptr)
    {
        const auto n = (size_t) std::llround (ms * fs / 1000.0);
        std::vector<float> a (n, (float) level), b (n, (float) otherLevel);
        if (otherLevel < 0.0)
            process (engine, settings, { &a }, 0, n, 100);
        else
            process (engine, settings, { &a, &b }, 0, n, 100);

        if (otherGain != nullptr)
            for (auto v : b)
                otherGain->push_back ((double) v / (double) (float) otherLevel);
        std::vector<double> gain (n, 0.0);
        if (level > 0.0)
            for (size_t i = 0; i < n; ++i)
                gain[i] = (double) a[i] / (double) (float) level;
        return gain;
    }

    ChainEngine engine;
    ChainSettings settings = velmora::defaultChainSettings();
};

// A float level that is not below the threshold, as close to it as float allows.
double levelAtThreshold()
{
    const double thr = fromDb (thresholdDb);
    float f = (float) thr;
    if ((double) f < thr)
        f = std::nextafter (f, 1.0f);
    return f;
}

// Time constant of an exponential approach, from its remaining distance at two samples.
double timeConstantMs (double remainingAt1, double remainingAt2, size_t samplesApart)
{
    return (double) samplesApart / std::log (remainingAt1 / remainingAt2) / fs * 1000.0;
}

TEST (NoiseGate, AttackAndReleaseTimesFollowCharacterAndSpeed)
{
    struct Case
    {
        bool tight;
        double speed, attackMs, releaseMs;
    };
    const Case cases[] = { { false, 0.0, 3.0, 500.0 },  { false, 100.0, 0.3, 30.0 },
                           { true, 0.0, 0.25, 100.0 },  { true, 100.0, 0.025, 6.0 },
                           { false, 50.0, 3.0 * std::sqrt (0.1), 500.0 * std::sqrt (0.06) } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << (c.tight ? "Tight" : "Smooth") << " at speed " << c.speed);
        GateProbe probe (c.tight, c.speed);

        // After a prepare the gate is closed at full gain: a level far below the threshold shows
        // the release from 1 toward 0.
        const auto release = probe.feed (fromDb (-90.0), 4.0 * c.releaseMs);
        const auto r1 = (size_t) (0.2 * c.releaseMs * 48.0), r2 = (size_t) (2.0 * c.releaseMs * 48.0);
        EXPECT_NEAR (timeConstantMs (release[r1], release[r2], r2 - r1), c.releaseMs, c.releaseMs * 0.01);

        // A loud level opens it at once; the gain closes the remaining gap with the attack time.
        const auto attack = probe.feed (0.5, 50.0);
        const auto a2 = std::max<size_t> (2, (size_t) std::lround (3.0 * c.attackMs * 48.0));
        EXPECT_NEAR (timeConstantMs (1.0 - attack[0], 1.0 - attack[a2], a2), c.attackMs, c.attackMs * 0.01);
    }
}

TEST (NoiseGate, HoldAndHysteresisSetWhenTheGainStartsToFall)
{
    // The gate opens on a level at the threshold; the release starts once the hold has run out
    // and the envelope (8 ms decay) is 6 dB under the threshold, whichever comes last.
    struct Case
    {
        const char* what;
        bool tight;
        bool raiseThreshold; // else the level drops to far below the threshold
        double closesAfterMs;
    };
    const double envelopeDecayMs = 8.0 * std::log (1.0 / 0.5011872336); // about 5.5 ms
    const Case cases[] = {
        { "Smooth, signal stops: 15 ms hold", false, false, 15.0 },
        { "Tight, signal stops: envelope decay", true, false, envelopeDecayMs },
        // A threshold jumping to 0 dB leaves the level 6 dB under it within 2.6 ms, so the
        // hold alone decides.
        { "Tight, threshold raised: 3 ms hold", true, true, 3.0 },
        { "Smooth, threshold raised: 15 ms hold", false, true, 15.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        GateProbe probe (c.tight);
        const double level = levelAtThreshold();
        ASSERT_GT (probe.feed (level, 300.0).back(), 0.999);

        std::vector<double> gain;
        if (c.raiseThreshold)
        {
            probe.settings.thresholdDb = 0.0;
            gain = probe.feed (level, 40.0);
        }
        else
        {
            gain = probe.feed (fromDb (-90.0), 40.0);
        }

        size_t firstFall = 0;
        while (firstFall + 1 < gain.size() && gain[firstFall + 1] >= gain[firstFall])
            ++firstFall;
        EXPECT_NEAR ((double) (firstFall + 1) / 48.0, c.closesAfterMs, 0.05);
    }
}

TEST (NoiseGate, HysteresisKeepsTheStateBetweenThresholdAndSixDbBelow)
{
    struct Step
    {
        double dbFromThreshold; // 0 = at the threshold
        double ms;
    };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        bool endsOpen;
    };
    const Case cases[] = {
        { "at the threshold opens", { { 0.0, 300.0 } }, true },
        { "3 dB below never opens from silence", { { -3.0, 2000.0 } }, false },
        { "opened, then 3 dB below stays open", { { 0.0, 100.0 }, { -3.0, 2000.0 } }, true },
        { "opened, then 5.9 dB below stays open", { { 0.0, 100.0 }, { -5.9, 2000.0 } }, true },
        { "opened, then 6.1 dB below closes", { { 0.0, 100.0 }, { -6.1, 2000.0 } }, false },
        { "closed, then 3 dB below stays closed", { { -20.0, 300.0 }, { -3.0, 2000.0 } }, false },
    };

    for (bool tight : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << (tight ? "Tight: " : "Smooth: ") << c.what);
            GateProbe probe (tight);
            std::vector<double> gain;
            for (const auto& step : c.steps)
            {
                const double level = step.dbFromThreshold == 0.0 ? levelAtThreshold() : fromDb (thresholdDb + step.dbFromThreshold);
                gain = probe.feed (level, step.ms);
            }
            if (c.endsOpen)
                EXPECT_GT (*std::min_element (gain.end() - 4800, gain.end()), 0.999);
            else
                EXPECT_LT (*std::max_element (gain.end() - 4800, gain.end()), 0.001);
        }
}

TEST (NoiseGate, OneDetectorGatesBothChannels)
{
    // A loud channel holds the gate open for a quiet one, whichever side it is on; both
    // channels always get the same gain.
    for (int loud : { 0, 1 })
    {
        SCOPED_TRACE (loud);
        GateProbe probe (true);
        const double quietLevel = fromDb (-80.0), loudLevel = 0.25;
        std::vector<double> other;
        const auto gain = probe.feed (loud == 0 ? loudLevel : quietLevel, 200.0, loud == 0 ? quietLevel : loudLevel, &other);

        for (size_t i = 0; i < gain.size(); ++i)
            ASSERT_NEAR (gain[i], other[i], 1e-6) << i;
        EXPECT_GT (gain.back(), 0.999);

        // The loud channel stops: the quiet one alone is far below the threshold and the gate closes.
        other.clear();
        const auto after = probe.feed (quietLevel, 500.0, quietLevel, &other);
        EXPECT_LT (after.back(), 0.001);
        EXPECT_NEAR (after.back(), other.back(), 1e-6);
    }
}

TEST (NoiseGate, GateOffFadesToUnityWithin100msWhateverTheInput)
{
    const double levels[] = { 0.0, fromDb (-75.0), fromDb (-30.0) };
    for (double level : levels)
    {
        SCOPED_TRACE (level);
        GateProbe probe (false, 0.0); // the slowest release: the gate is still closing
        probe.feed (fromDb (-90.0), 400.0);
        ASSERT_GT (probe.engine.getGainReductionDb(), 3.0);

        probe.settings.gateOn = false;
        const auto gain = probe.feed (level, 100.0);
        EXPECT_LT (probe.engine.getGainReductionDb(), 0.001);
        EXPECT_GE (probe.engine.getGainReductionDb(), 0.0);
        if (level > 0.0)
        {
            EXPECT_GT (gain.back(), 1.0 - 1.2e-4);
        }
    }
}

TEST (NoiseGate, GainReductionRisesToward120DbInSilenceAfterPrepare)
{
    struct Case
    {
        bool tight;
        double speed, releaseMs;
    };
    const Case cases[] = { { true, 70.0, 100.0 * std::pow (0.06, 0.7) }, { false, 0.0, 500.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.releaseMs);
        GateProbe probe (c.tight, c.speed);
        EXPECT_EQ (probe.engine.getGainReductionDb(), 0.0);

        // In dB the release is a straight line: 20 log10 (e) = 8.69 dB per time constant.
        const double blockMs = c.releaseMs / 4.0;
        const double blockSamples = (double) std::llround (blockMs * fs / 1000.0);
        std::vector<double> readings;
        for (int block = 0; block < 64; ++block) // 16 time constants
        {
            probe.feed (0.0, blockMs);
            readings.push_back (probe.engine.getGainReductionDb());
        }
        EXPECT_NEAR (readings[3], 8.6859 * 4.0 * blockSamples / (c.releaseMs * fs / 1000.0), 0.005);
        for (size_t i = 1; i < readings.size(); ++i)
            EXPECT_GE (readings[i], readings[i - 1]);
        EXPECT_NEAR (readings.back(), 120.0, 1e-9);
    }
}

TEST (NoiseGate, InputTrimShiftsTheOpeningLevel)
{
    // The detector sees the trimmed signal: +6 dB of trim opens the gate 6 dB lower.
    struct Case
    {
        float trimDb;
        double levelDb;
        bool opens;
    };
    const Case cases[] = { { 0.0f, -49.9, true },  { 0.0f, -53.0, false }, { 6.0f, -55.9, true },
                           { 6.0f, -59.0, false }, { -6.0f, -43.9, true }, { -6.0f, -47.0, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "trim " << c.trimDb << " dB, level " << c.levelDb << " dB");
        VelmoraProcessor p;
        testutil::setPlain (p, Param::eqOn, 0.0f);
        testutil::setPlain (p, Param::input, c.trimDb);
        p.prepareToPlay (fs, 480);
        const auto level = (float) fromDb (c.levelDb);
        const auto out = testutil::run (p, 2, 480, 30, [level] (long long) { return level; });

        const double gain = out.getSample (0, 479) / (level * fromDb (testutil::plainValue (p, Param::input)));
        if (c.opens)
            EXPECT_GT (gain, 0.99);
        else
            EXPECT_LT (gain, 0.01);
        EXPECT_FLOAT_EQ (out.getSample (0, 479), out.getSample (1, 479));
    }
}
} // namespace
