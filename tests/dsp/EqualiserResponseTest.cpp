#include "ResponseMeasurement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace
{
using namespace dsptest;

constexpr double halfPowerDb = -3.0102999566398121; // 20 log10 (1 / sqrt 2)
const char* const slopeNames[] = { "6 dB/oct", "12 dB/oct", "24 dB/oct", "36 dB/oct", "48 dB/oct" };

ChainSettings withCut (bool lowCut, double frequency, int slope)
{
    auto s = neutralSettings();
    (lowCut ? s.lowHz : s.highHz) = frequency;
    (lowCut ? s.lowSlope : s.highSlope) = slope;
    return s;
}

TEST (EqualiserResponse, EverySlopeOfBothCutsIsThreeDbDownAtItsFrequency)
{
    struct Case
    {
        bool lowCut;
        double fs, setHz, measuredHz;
    };
    const Case cases[] = {
        { true, 48000.0, 80.0, 80.0 },
        { true, 44100.0, 500.0, 500.0 },
        { false, 48000.0, 10000.0, 10000.0 },
        { false, 96000.0, 1000.0, 1000.0 },
        // The design limit of 0.45 fs moves a 20 kHz high cut at 44.1 kHz down to 19845 Hz.
        { false, 44100.0, 20000.0, 19845.0 },
    };

    for (const auto& c : cases)
        for (int slope = 0; slope < velmora::numSlopeVariants; ++slope)
        {
            SCOPED_TRACE (testing::Message() << (c.lowCut ? "low cut " : "high cut ") << c.setHz << " Hz at " << c.fs
                                             << " Hz, " << slopeNames[slope]);
            EXPECT_NEAR (measureGainDb (withCut (c.lowCut, c.setHz, slope), c.fs, c.measuredHz), halfPowerDb, 0.02);
        }

    // Where the limit does not apply the cut stays where it is set: at 48 kHz 20 kHz is 20 kHz.
    EXPECT_NEAR (measureGainDb (withCut (false, 20000.0, 1), 48000.0, 20000.0), halfPowerDb, 0.02);
    EXPECT_LT (measureGainDb (withCut (false, 20000.0, 4), 44100.0, 20000.0), -6.0);
}

TEST (EqualiserResponse, FarFromTheCutoffEachSlopeFallsByItsDbPerOctave)
{
    // The fall from two to three octaves beyond the cutoff. The high cut is measured at 192 kHz,
    // where the bilinear transform's squeeze toward Nyquist is negligible this far out.
    struct Case
    {
        bool lowCut;
        double fs, cutoffHz, twoOctavesHz, threeOctavesHz;
    };
    const Case cases[] = { { true, 48000.0, 400.0, 100.0, 50.0 }, { false, 192000.0, 1000.0, 4000.0, 8000.0 } };
    const double dbPerOctave[] = { 6.0, 12.0, 24.0, 36.0, 48.0 };

    for (const auto& c : cases)
        for (int slope = 0; slope < velmora::numSlopeVariants; ++slope)
        {
            SCOPED_TRACE (testing::Message() << (c.lowCut ? "low cut, " : "high cut, ") << slopeNames[slope]);
            const auto s = withCut (c.lowCut, c.cutoffHz, slope);
            const double fall = measureGainDb (s, c.fs, c.twoOctavesHz) - measureGainDb (s, c.fs, c.threeOctavesHz);
            // 20 log10 (2) = 6.02 dB per order; a first-order filter is still 0.2 dB short there.
            EXPECT_NEAR (fall, dbPerOctave[slope] * 1.0034, 0.25 + 0.01 * dbPerOctave[slope]);
        }
}

TEST (EqualiserResponse, BellReachesMidGainAtMidFrequency)
{
    struct Case
    {
        double fs, mudHz, mudDb;
    };
    const Case cases[] = { { 48000.0, 350.0, 12.0 }, { 48000.0, 150.0, -12.0 }, { 44100.0, 1000.0, 6.5 },
                           { 48000.0, 5000.0, -9.0 }, { 96000.0, 2000.0, 3.0 }, { 48000.0, 350.0, 0.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.mudHz << " Hz, " << c.mudDb << " dB at " << c.fs);
        auto s = neutralSettings();
        s.mudHz = c.mudHz;
        s.mudDb = c.mudDb;
        EXPECT_NEAR (measureGainDb (s, c.fs, c.mudHz), c.mudDb, 0.02);
        // A bell, not a shelf: an octave and a half away most of the gain is gone.
        EXPECT_LT (std::abs (measureGainDb (s, c.fs, std::round (c.mudHz / 2.8))), std::abs (c.mudDb) * 0.35 + 1e-6);
    }
}

TEST (EqualiserResponse, ZeroDbBellReturnsItsInputBitForBit)
{
    // Any centre frequency and sample rate: at 0 dB the mid stage must not even round differently.
    std::mt19937 rng (11);
    std::uniform_real_distribution<double> noise (-1.0, 1.0);
    for (double fs : { 44100.0, 48000.0, 96000.0 })
        for (int i = 0; i < 1000; ++i)
        {
            const double hz = 150.0 * std::pow (5000.0 / 150.0, i / 999.0);
            velmora::BiquadSection bell;
            velmora::designBell (bell, fs, hz, 0.0);
            for (int n = 0; n < 32; ++n)
            {
                const double x = noise (rng);
                const double y = bell.process (x);
                ASSERT_EQ (std::memcmp (&x, &y, sizeof x), 0) << hz << " Hz at " << fs;
            }
        }
}

TEST (EqualiserResponse, StereoChannelsComeOutAsEachChannelWouldAlone)
{
    // With the gate off nothing links the channels: a stereo run must give each channel exactly
    // what a mono run of that channel gives, while the settings move.
    const double fs = 48000.0;
    std::mt19937 rng (5);
    std::uniform_real_distribution<double> noise (-0.5, 0.5);
    const auto left = generate (96000, [&] (size_t) { return noise (rng); });
    const auto right = generate (96000, [&] (size_t i) { return 0.4 * std::sin (0.01 * (double) i) + 0.1 * noise (rng); });

    auto s = neutralSettings();
    ChainEngine stereo, monoLeft, monoRight;
    for (auto* e : { &stereo, &monoLeft, &monoRight })
        e->prepare (fs, s);

    auto l = left, r = right, l1 = left, r1 = right;
    for (size_t block = 0; block * 4800 < left.size(); ++block)
    {
        s.lowSlope = (int) (block % 5);
        s.highSlope = (int) ((block * 3) % 5);
        s.lowHz = 20.0 + 40.0 * (double) block;
        s.highHz = 20000.0 - 900.0 * (double) block;
        s.mudHz = block % 2 == 0 ? 200.0 : 3000.0;
        s.mudDb = block % 3 == 0 ? 0.0 : 9.0;
        s.eqOn = block % 7 != 6;
        const size_t from = block * 4800, to = from + 4800;
        process (stereo, s, { &l, &r }, from, to, 300);
        process (monoLeft, s, { &l1 }, from, to, 300);
        process (monoRight, s, { &r1 }, from, to, 300);
    }

    EXPECT_EQ (l, l1);
    EXPECT_EQ (r, r1);
    EXPECT_NE (l, left); // the filters did act
}
} // namespace
