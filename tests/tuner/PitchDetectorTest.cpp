#include "ToneSignals.h"
#include "tuner/PitchDetector.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace
{
using velmora::detectPitch;
using velmora::PitchResult;

constexpr double captureRates[] = { 12000.0, 44100.0 / 3.0, 16000.0 };

PitchResult detect (const std::vector<float>& x, double sampleRate, int count = -1)
{
    std::vector<double> scratch ((size_t) velmora::pitch::scratchSize, -1.0);
    return detectPitch (scratch.data(), x.data(), count < 0 ? (int) x.size() : count, sampleRate);
}

void expectNoPitch (const PitchResult& r)
{
    EXPECT_EQ (r.frequency, 0.0);
    EXPECT_EQ (r.confidence, 0.0);
}

TEST (PitchDetector, RejectsWindowsItCannotOrShouldNotAnalyse)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const auto tone = tones::sine (220.0, 12000.0, 8193);

    const auto withSample = [&] (int index, float value)
    {
        auto x = tones::sine (220.0, 12000.0, 4096);
        x[(size_t) index] = value;
        return x;
    };

    struct Case
    {
        const char* what;
        std::vector<float> samples;
        int count;
        double sampleRate;
    };
    const Case cases[] = {
        { "1023 samples", tone, 1023, 12000.0 },
        { "8193 samples", tone, 8193, 12000.0 },
        { "NaN first", withSample (0, nan), 4096, 12000.0 },
        { "NaN in the middle", withSample (2000, nan), 4096, 12000.0 },
        { "+infinity last", withSample (4095, inf), 4096, 12000.0 },
        { "-infinity", withSample (17, -inf), 4096, 12000.0 },
        { "silence", std::vector<float> (4096, 0.0f), 4096, 12000.0 },
        { "DC only", std::vector<float> (4096, 0.5f), 4096, 12000.0 },
        { "tone below -80 dBFS RMS", tones::sine (220.0, 12000.0, 4096, 0.0, 1.0e-4), 4096, 12000.0 },
        { "20 Hz, period beyond the longest lag", tones::sine (20.0, 12000.0, 4096), 4096, 12000.0 },
        { "zero sample rate", tones::sine (220.0, 12000.0, 4096), 4096, 0.0 },
        { "NaN sample rate", tones::sine (220.0, 12000.0, 4096), 4096, std::numeric_limits<double>::quiet_NaN() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        expectNoPitch (detect (c.samples, c.sampleRate, c.count));
    }

    // The size limits are inclusive, and the DC offset does not keep a tone from being found.
    for (int count : { 1024, 8192 })
    {
        SCOPED_TRACE (count);
        auto x = tones::sine (220.0, 12000.0, count);
        for (auto& v : x)
            v += 0.25f;
        const auto r = detect (x, 12000.0);
        EXPECT_NEAR (tones::centsBetween (r.frequency, 220.0), 0.0, 0.5);
    }
}

TEST (PitchDetector, PureSinesAcrossTheRangeWithinAFractionOfACent)
{
    for (double rate : captureRates)
        for (double f = 25.5; f < 1400.0; f *= std::pow (2.0, 1.0 / 24.0)) // quarter tones
            for (double phase : { 0.0, 2.0 })
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz capture, " << f << " Hz tone, phase " << phase);
                const auto r = detect (tones::sine (f, rate, 4096, phase), rate);
                ASSERT_GT (r.frequency, 0.0);
                EXPECT_NEAR (tones::centsBetween (r.frequency, f), 0.0, 0.5);
                EXPECT_GT (r.confidence, 0.95);
            }

    const auto a2 = detect (tones::sine (110.0, 12000.0, 4096), 12000.0);
    EXPECT_NEAR (a2.frequency, 110.0, 0.005);
    EXPECT_GT (a2.confidence, 0.999);

    const double e2 = 440.0 * std::pow (2.0, -29.0 / 12.0);
    EXPECT_NEAR (tones::centsBetween (detect (tones::sine (e2, 44100.0 / 3.0, 4096), 44100.0 / 3.0).frequency, e2), 0.0, 0.05);
}

// The lowest frequency reached is the capture rate over the longest lag; a tone below it used to
// read as that limit with high confidence. The highest bound is checked on the result itself.
TEST (PitchDetector, KeepsToTheTwentyFiveToFourteenHundredHertzRange)
{
    for (double rate : captureRates)
    {
        SCOPED_TRACE (rate);
        for (double below : { 23.0, 24.0, 24.5, 24.99 })
        {
            SCOPED_TRACE (below);
            expectNoPitch (detect (tones::sine (below, rate, 4096), rate));
        }

        const auto justAbove = detect (tones::sine (25.01, rate, 4096), rate);
        EXPECT_NEAR (tones::centsBetween (justAbove.frequency, 25.01), 0.0, 0.1);

        expectNoPitch (detect (tones::sine (1401.0, rate, 4096), rate));
    }

    // The lag analysis does not depend on the rate except through the lag limits, so scaling
    // the rate scales the result: find the rate at which this window reads exactly 1400 Hz.
    const auto x = tones::sine (1400.0, 12000.0, 4096);
    const double period = 12000.0 / detect (x, 12000.0).frequency;
    double rate = 1400.0 * period;
    for (int step = 0; step < 64 && detect (x, rate).frequency != 1400.0; ++step)
        rate = std::nextafter (rate, detect (x, rate).frequency > 1400.0 ? 0.0 : 1.0e6);

    const auto atLimit = detect (x, rate);
    ASSERT_EQ (atLimit.frequency, 1400.0);
    EXPECT_GT (atLimit.confidence, 0.88);
    EXPECT_GT (detect (x, rate * 1399.99 / 1400.0).frequency, 0.0);
    expectNoPitch (detect (x, rate * 1400.01 / 1400.0));
}

// Above the range the threshold search used to find a multiple of the period and report a note
// an octave or more below the tone (1700 Hz as G#5, 2800 Hz as A#5), with full confidence.
TEST (PitchDetector, TonesAboveTheRangeAreNotReadAsALowerNote)
{
    for (double rate : captureRates)
        for (double f = 1420.0; f < 0.45 * rate; f += 37.0)
        {
            SCOPED_TRACE (testing::Message() << f << " Hz at " << rate << " Hz");
            expectNoPitch (detect (tones::sine (f, rate, 4096), rate));
            expectNoPitch (detect (tones::harmonicTone (f, rate, 4096, { 1, 0.5, 0.3 }, { 0, 1, 2 }, 0.45 * rate), rate));
        }

    expectNoPitch (detect (tones::sine (1700.0, 12000.0, 4096), 12000.0));
    expectNoPitch (detect (tones::sine (2800.0, 12000.0, 4096), 12000.0));
}

TEST (PitchDetector, HarmonicRichTonesReadAtTheirFundamental)
{
    struct Recipe
    {
        const char* what;
        std::vector<double> amplitudes; // harmonic 1, 2, ...
    };
    const Recipe recipes[] = {
        { "sawtooth", { 1, 1 / 2., 1 / 3., 1 / 4., 1 / 5., 1 / 6., 1 / 7., 1 / 8., 1 / 9., 1 / 10., 1 / 11., 1 / 12. } },
        { "square", { 1, 0, 1 / 3., 0, 1 / 5., 0, 1 / 7., 0, 1 / 9., 0, 1 / 11. } },
        { "plucked bass", { 0.5, 1, 0.7, 0.6, 0.3, 0.3, 0.2, 0.1 } },
        { "fundamental weaker than 2nd and 3rd", { 0.2, 1, 0.8, 0.5, 0.3, 0.2 } },
        { "faint fundamental, strong 2nd and 3rd", { 0.1, 1, 1, 0.6, 0.4, 0.3, 0.2 } },
        { "weak fundamental, even harmonics strong", { 0.3, 1, 0.2, 0.8, 0.1, 0.5 } },
    };

    std::mt19937 rng (11);
    std::uniform_real_distribution<double> anyPhase (0.0, tones::twoPi);

    for (double rate : captureRates)
        for (const auto& recipe : recipes)
            for (int midi = 28; midi <= 76; ++midi) // E1 to E5, bass and guitar
            {
                const double f = 440.0 * std::pow (2.0, (midi - 69) / 12.0);
                std::vector<double> phases (recipe.amplitudes.size());
                for (auto& p : phases)
                    p = anyPhase (rng);

                SCOPED_TRACE (testing::Message() << recipe.what << ", " << rate << " Hz capture, note " << midi);
                const auto x = tones::harmonicTone (f, rate, 4096, recipe.amplitudes, phases, 0.45 * rate);
                const auto r = detect (x, rate);
                ASSERT_GT (r.frequency, 0.0);
                EXPECT_NEAR (tones::centsBetween (r.frequency, f), 0.0, 2.0);
            }
}

TEST (PitchDetector, NoiseHasNoPitch)
{
    for (unsigned seed : { 1u, 2u, 3u })
    {
        std::mt19937 rng (seed);
        std::normal_distribution<float> gauss (0.0f, 0.2f);
        std::vector<float> white (4096), dull (4096), brown (4096);
        float lp = 0.0f, walk = 0.0f;
        for (size_t i = 0; i < white.size(); ++i)
        {
            white[i] = gauss (rng);
            lp += 0.2f * (white[i] - lp);
            walk = 0.999f * walk + 0.02f * white[i];
            dull[i] = lp;
            brown[i] = walk;
        }

        for (double rate : captureRates)
        {
            SCOPED_TRACE (testing::Message() << "seed " << seed << ", " << rate << " Hz");
            expectNoPitch (detect (white, rate));
            expectNoPitch (detect (dull, rate));
            expectNoPitch (detect (brown, rate));
        }
    }
}
} // namespace
