#include "ToneSignals.h"
#include "dsp/tuner/PitchDetector.h"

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

// A string's partials lie above whole multiples of its lowest one (k f sqrt (1 + B k^2)), which
// pulls a period measurement several cents sharp while the upper partials ring. The reading is
// the lowest partial, what the string is tuned by, also with a strong second partial and decay.
TEST (PitchDetector, InharmonicStringsReadAtTheirLowestPartial)
{
    for (double rate : captureRates)
        for (double b : { 2.0e-5, 2.0e-4 })
            for (int midi = 28; midi <= 76; midi += 3)
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz capture, B " << b << ", note " << midi);
                const double f0 = 440.0 * std::pow (2.0, (midi - 69) / 12.0);
                std::vector<float> x (4096, 0.0f);
                for (int k = 1; k * f0 < 0.45 * rate; ++k)
                {
                    const double fk = k * f0 * std::sqrt (1.0 + b * k * k);
                    const double amp = (k == 2 ? 0.3 : 0.15) / std::pow (k, 0.9);
                    const double decay = 6.91 / 2.0 * (1.0 + 0.1 * (k - 1)); // t60 2 s, upper partials faster
                    for (int i = 0; i < 4096; ++i)
                        x[(size_t) i] += (float) (amp * std::exp (-decay * i / rate) * std::sin (tones::twoPi * fk * i / rate + k));
                }

                const auto r = detect (x, rate);
                EXPECT_NEAR (tones::centsBetween (r.frequency, f0 * std::sqrt (1.0 + b)), 0.0, 0.3);
            }
}

// A bright, stiff low string (a bridge pickup near the saddle): its fundamental 35 dB under the
// strongest partial and B up to 3e-4, so its upper partials lie too far sharp for the wave to
// repeat at any lag. It used to give no pitch at all. It reads at its lowest partial.
TEST (PitchDetector, StiffLowStringsWithAWeakFundamentalReadAtTheirLowestPartial)
{
    for (double rate : captureRates)
        for (double b : { 1.0e-4, 2.0e-4, 3.0e-4 })
            for (double pickup : { 0.05, 0.08 })
                for (int midi = 40; midi <= 45; ++midi)
                {
                    SCOPED_TRACE (testing::Message() << rate << " Hz capture, B " << b << ", pickup at " << pickup << ", note " << midi);
                    const double f0 = 440.0 * std::pow (2.0, (midi - 69) / 12.0);
                    const auto shape = [pickup] (int k)
                    { return std::abs (std::sin (tones::twoPi / 2.0 * k * 0.2) * std::sin (tones::twoPi / 2.0 * k * pickup)) / std::pow (k, 0.8); };
                    double strongest = 0.0;
                    for (int k = 2; k * f0 < 0.45 * rate; ++k)
                        strongest = std::max (strongest, shape (k));

                    std::vector<float> x (4096, 0.0f);
                    for (int k = 1; k * f0 < 0.45 * rate; ++k)
                    {
                        const double fk = k * f0 * std::sqrt (1.0 + b * k * k);
                        const double amp = 0.1 * (k == 1 ? strongest * std::pow (10.0, -35.0 / 20.0) : shape (k));
                        const double decay = 6.91 / 4.0 * (1.0 + 0.08 * (k - 1));
                        for (int i = 0; i < 4096; ++i)
                            x[(size_t) i] += (float) (amp * std::exp (-decay * i / rate) * std::sin (tones::twoPi * fk * i / rate + 0.7 * k));
                    }

                    const auto r = detect (x, rate);
                    EXPECT_NEAR (tones::centsBetween (r.frequency, f0 * std::sqrt (1.0 + b)), 0.0, 1.0);
                    EXPECT_GT (r.confidence, 0.88);
                }
}

// After a string change the window holds the old note in its older part: once the new note fills
// the newest half and the longest lag before it (480 samples), the reading follows it.
TEST (PitchDetector, ReadsTheNoteInTheNewestHalfOfTheWindow)
{
    const double rate = 12000.0;
    for (auto [from, to] : { std::pair { 110.0, 130.81 }, { 82.41, 73.42 }, { 329.63, 311.13 }, { 41.2, 55.0 } })
    {
        SCOPED_TRACE (testing::Message() << from << " Hz to " << to << " Hz");
        auto x = tones::sine (from, rate, 4096);
        const auto next = tones::sine (to, rate, 4096, 1.0, 0.6);
        std::copy (next.begin() + 1536, next.end(), x.begin() + 1536);

        const auto r = detect (x, rate);
        EXPECT_NEAR (tones::centsBetween (r.frequency, to), 0.0, 3.0);
    }
}

// Noise lifts the dip at the period towards the threshold while the dip at twice the period,
// normalised by a larger running mean, falls below it first: such a note is read at its
// period or not at all, never an octave or more below.
TEST (PitchDetector, NotesInNoiseAreNotReadBelowThemselves)
{
    const double rate = 12000.0;
    std::mt19937 rng (5);
    int readings = 0;
    for (double hz : { 65.4, 131.0, 210.0, 296.0, 420.5, 623.0 })
        for (double snrDb : { 7.0, 8.0, 9.0, 10.0 })
            for (int take = 0; take < 4; ++take)
            {
                SCOPED_TRACE (testing::Message() << hz << " Hz, " << snrDb << " dB above white noise, take " << take);
                auto x = tones::sine (hz, rate, 4096, take);
                std::normal_distribution<float> noise (0.0f, (float) (0.5 / std::sqrt (2.0) * std::pow (10.0, -snrDb / 20.0)));
                for (auto& v : x)
                    v += noise (rng);

                const auto r = detect (x, rate);
                if (r.frequency > 0.0)
                {
                    ++readings;
                    EXPECT_NEAR (tones::centsBetween (r.frequency, hz), 0.0, 50.0);
                }
            }
    EXPECT_GE (readings, 40); // of 96: the less noisy ones are still read
}


// A string ringing on under a new one a fifth above makes the window nearly periodic at a
// common period with nothing at its frequency; the reading is the louder, new note, not a
// twelfth below it.
TEST (PitchDetector, AStringRingingUnderANewOneAFifthAboveIsNotReadAsTheirCommonPeriod)
{
    const double rate = 12000.0;
    const std::vector<double> string { 1.0, 0.6, 0.4, 0.3, 0.2 };
    const std::vector<double> phases { 0.3, 1.1, 2.0, 0.7, 2.9 };
    for (auto [old, now] : { std::pair { 65.41, 98.0 }, { 82.41, 123.47 }, { 64.69, 98.57 }, { 55.0, 82.5 } })
    {
        SCOPED_TRACE (testing::Message() << old << " Hz ringing under " << now << " Hz");
        const auto ringing = tones::harmonicTone (old, rate, 4096, string, phases, 0.45 * rate);
        auto x = tones::harmonicTone (now, rate, 4096, string, phases, 0.45 * rate);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] += 0.5f * ringing[i];

        const auto r = detect (x, rate);
        EXPECT_NEAR (tones::centsBetween (r.frequency, now), 0.0, 3.0);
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

// Tones whose partials decay at their own rates (k = 1, 2, ...), as a recorded string's do.
std::vector<float> decayingTone (double f, double rate, const std::vector<double>& amplitudes, double start = 0.0)
{
    std::vector<float> x (4096, 0.0f);
    for (size_t k = 0; k < amplitudes.size(); ++k)
        if ((double) (k + 1) * f < 0.45 * rate)
            for (size_t i = 0; i < x.size(); ++i)
            {
                const double t = start + (double) i / rate;
                x[i] += (float) (amplitudes[k] * std::exp (-t * (0.5 + 0.2 * (double) k))
                                 * std::sin (tones::twoPi * (double) (k + 1) * f * t + 0.9 * (double) k));
            }
    return x;
}

// The spectra recorded guitars and basses show: the third partial strongest on the high E
// string's upper frets, the fundamental 25 to 30 dB under the second on low wound strings. Each is
// read at its own fundamental: not refused as a tone above the range, not an octave up.
TEST (PitchDetector, RecordedStringSpectraReadAtTheirFundamental)
{
    struct Case
    {
        const char* what;
        int lowest, highest; // MIDI notes
        std::vector<double> amplitudes;
    };
    const Case cases[] = {
        { "third partial strongest, C#5 to E5", 73, 76, { 0.3, 0.4, 1.0, 0.3, 0.2, 0.1 } },
        { "third partial strongest, A4 to E5", 69, 76, { 0.2, 0.3, 1.0, 0.2, 0.3 } },
        { "fundamental 25 dB under the second, E2 to G2", 40, 43, { 0.056, 1.0, 0.5, 0.4, 0.3, 0.2, 0.1 } },
        { "fundamental 28 dB under the second, E1 to F#2", 28, 42, { 0.04, 1.0, 0.7, 0.3, 0.2, 0.1 } },
        { "fundamental 30 dB under the second, G#3", 56, 56, { 0.032, 1.0, 0.3, 0.2, 0.1 } },
    };
    for (double rate : captureRates)
        for (const auto& c : cases)
            for (int midi = c.lowest; midi <= c.highest; ++midi)
            {
                SCOPED_TRACE (testing::Message() << c.what << ", note " << midi << ", " << rate << " Hz");
                const double f = 440.0 * std::pow (2.0, (midi - 69) / 12.0);
                const auto r = detect (decayingTone (f, rate, c.amplitudes, 0.3), rate);
                ASSERT_GT (r.frequency, 0.0);
                EXPECT_NEAR (tones::centsBetween (r.frequency, f), 0.0, 3.0);
            }
}

// A strummed E major chord is nearly periodic at E1, an octave under its lowest string, with
// nothing there: it has no single pitch, and is never read below the lowest string.
TEST (PitchDetector, AStrummedChordIsNeverReadBelowItsLowestString)
{
    const int strings[] = { 40, 47, 52, 56, 59, 64 };
    for (double rate : captureRates)
        for (double cents : { -8.0, 0.0, 5.0 })
            for (double start : { 0.1, 0.6, 1.2 })
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz, tuned " << cents << " cents, " << start << " s in");
                std::vector<float> chord (4096, 0.0f);
                for (int s : strings)
                {
                    const double f = 440.0 * std::pow (2.0, (s + cents / 100.0 - 69) / 12.0);
                    const auto string = decayingTone (f, rate, { 0.6, 1.0, 0.5, 0.4, 0.3, 0.2 }, start);
                    for (size_t i = 0; i < chord.size(); ++i)
                        chord[i] += 0.15f * string[i];
                }
                const auto r = detect (chord, rate);
                if (r.frequency > 0.0)
                {
                    EXPECT_GT (tones::centsBetween (r.frequency, 440.0 * std::pow (2.0, (40 + cents / 100.0 - 69) / 12.0)), -50.0);
                }
            }
}

// Sampled notes: a faint line at half a note's frequency with none of the partials a longer period
// would have between the note's (as a sample's loop can leave) is not a fundamental; a weak
// fundamental that lies some cents off where the upper partials place it is, with its third
// partial, even where a hum model lies on one of its subharmonics, and so is one under a second
// partial that lies above the range. Buzz beside the places of a longer period's partials is none
// of them.
TEST (PitchDetector, SampledNotesReadAtTheirOwnFundamental)
{
    struct Case
    {
        const char* what;
        int lowest, highest;             // MIDI notes
        std::vector<double> amplitudes;  // partials 1, 2, ... of the note
        double fundamentalCents;         // where the first partial lies against the others
        double subLine;                  // amplitude of a line at f / subDivisor
        bool humOnASubharmonic;          // a mains model within a hertz of 50 Hz at f / n
        int subDivisor = 2;
        double buzz = 0.0;               // amplitude of 60 Hz buzz (odd harmonics to the 15th)
    };
    const Case cases[] = {
        { "a faint line 31 dB under the note at half its frequency", 52, 74, { 1.0, 1.0, 0.3, 1.0, 0.1, 0.3 }, 0.0, 0.028, false },
        { "fundamental 24 dB under the second, 12 cents sharp of it", 50, 60, { 0.063, 1.0, 0.08, 0.3, 0.1 }, 12.0, 0.0, false },
        { "fundamental 19 dB under the second, hum model on a subharmonic", 77, 77, { 0.11, 1.0, 0.016, 0.1 }, 0.0, 0.0, true },
        { "fundamental 19 dB under a second partial above the range", 80, 86, { 0.11, 1.0, 0.014, 0.0, 0.01 }, 0.0, 0.0, false },
        { "a line 12 dB under the note at a third of its frequency, over buzz", 57, 60, { 1.0, 0.7, 0.7 }, 0.0, 0.25, false, 3, 0.05 },
    };
    for (double rate : captureRates)
        for (const auto& c : cases)
            for (int midi = c.lowest; midi <= c.highest; ++midi)
            {
                SCOPED_TRACE (testing::Message() << c.what << ", note " << midi << ", " << rate << " Hz");
                const double f = 440.0 * std::pow (2.0, (midi - 69) / 12.0);
                const double first = f * std::pow (2.0, c.fundamentalCents / 1200.0);
                std::vector<float> x (4096, 0.0f);
                for (size_t i = 0; i < x.size(); ++i)
                {
                    const double t = 0.5 + (double) i / rate;
                    double v = c.subLine * std::sin (tones::twoPi * f / c.subDivisor * t);
                    for (int h = 1; h <= 15; h += 2)
                        v += c.buzz / h * std::sin (tones::twoPi * 60.0 * h * t + h);
                    for (size_t k = 0; k < c.amplitudes.size(); ++k)
                    {
                        const double fk = k == 0 ? first : (double) (k + 1) * f;
                        if (fk < 0.45 * rate)
                            v += c.amplitudes[k] * std::exp (-t * (0.5 + 0.2 * (double) k)) * std::sin (tones::twoPi * fk * t + 0.9 * (double) k);
                    }
                    x[i] = (float) (0.3 * v);
                }

                const double mainsHz = c.humOnASubharmonic ? first / std::round (first / 50.0) : 0.0;
                std::vector<double> scratch ((size_t) velmora::pitch::scratchSize);
                const auto r = detectPitch (scratch.data(), x.data(), (int) x.size(), rate, mainsHz);
                ASSERT_GT (r.frequency, 0.0);
                EXPECT_NEAR (tones::centsBetween (r.frequency, first), 0.0, 3.0);
            }
}

// A string change some tens of milliseconds before the newest half of the window: the new note's
// first moments, whose lowest partial starts some cents flat, fall where the lowest partial's
// phase advance is measured. The reading is the note's settled pitch, as the newest half gives it,
// not one pulled by the change.
TEST (PitchDetector, AStringChangeJustBeforeTheNewestHalfDoesNotPullTheReading)
{
    for (double rate : captureRates)
        for (auto [from, to] : { std::pair { 125.2, 176.9 }, { 98.0, 130.8 }, { 146.8, 110.0 } })
            for (double changeMs : { 100.0, 70.0, 40.0 })
            {
                SCOPED_TRACE (testing::Message() << from << " Hz to " << to << " Hz, " << changeMs << " ms before the newest half, "
                                                 << rate << " Hz");
                const int change = 2048 - (int) (changeMs * rate / 1000.0);
                std::vector<float> x (4096, 0.0f);
                double phase = 0.0;
                for (int i = 0; i < (int) x.size(); ++i)
                {
                    double v = 0.0;
                    if (i < change)
                        for (int k = 1; k <= 6; ++k)
                            v += 0.5 / k * std::sin (tones::twoPi * k * from * i / rate + k);
                    else
                    {
                        // The first 30 ms of the new note's lowest partial lie 25 cents flat.
                        const double t = (double) (i - change) / rate;
                        phase += tones::twoPi * to * (t < 0.03 ? std::pow (2.0, -25.0 / 1200.0) : 1.0) / rate;
                        v += 0.4 * std::sin (phase);
                        for (int k = 2; k <= 6; ++k)
                            v += 0.5 / k * std::sin (tones::twoPi * k * to * t + k);
                        v *= std::exp (-2.0 * t);
                    }
                    x[(size_t) i] = (float) (0.3 * v);
                }

                const auto r = detect (x, rate);
                ASSERT_GT (r.frequency, 0.0);
                EXPECT_NEAR (tones::centsBetween (r.frequency, to), 0.0, 1.0);
            }
}

// A high note faded almost to nothing over mains hum: the hum and the note's remains repeat
// together at a lag that is neither's period (about 51 Hz under a 946 Hz note over 50 Hz hum).
// That common period is neither sound's. (The hum alone is the tracker's to refuse: it learns it.)
TEST (PitchDetector, AFadedNoteOverHumIsNotReadAsTheirCommonPeriod)
{
    for (double rate : captureRates)
        for (auto [note, mains] : { std::pair { 946.75, 50.0 }, { 1110.4, 50.0 }, { 1046.5, 60.0 } })
            for (double noteLevel : { 0.3, 0.1 })
            {
                SCOPED_TRACE (testing::Message() << note << " Hz at " << noteLevel << " of " << mains << " Hz hum, " << rate << " Hz");
                std::vector<float> x (4096, 0.0f);
                for (size_t i = 0; i < x.size(); ++i)
                {
                    const double t = (double) i / rate;
                    double v = std::sin (tones::twoPi * mains * t) + 0.1 * std::sin (tones::twoPi * 3.0 * mains * t + 1.0);
                    for (int k = 1; k <= 3; ++k)
                        v += noteLevel / k * std::sin (tones::twoPi * k * note * t + k);
                    x[i] = (float) (0.003 * v);
                }

                const auto r = detect (x, rate);
                if (r.frequency > 0.0)
                {
                    const double fromNote = tones::centsBetween (r.frequency, note), fromMains = tones::centsBetween (r.frequency, mains);
                    EXPECT_TRUE (std::abs (fromNote) <= 3.0 || std::abs (fromMains) <= 3.0) << r.frequency << " Hz";
                }
            }
}
} // namespace

// The detector reads only the lags it computed: d' is filled up to the longest lag in range, and
// anything beyond it in the scratch (zeros from the tracker, an earlier, longer window's values,
// or memory past the scratch at the highest rates) must not change a reading. Likewise a
// continuing note with a period outside the lags computed (a tiny, negative or non-finite
// frequency) is no continuing note at all. The scratch here sits inside a longer buffer whose
// every value beyond the lags is a perfect dip, so a read past them shows.
TEST (PitchDetector, ReadsOnlyTheLagsItComputed)
{
    struct Case
    {
        double hz, rate;
        int count;
    };
    const Case windows[] = {
        { 25.3, 12000.0, 4096 },  { 25.05, 16000.0, 4096 }, { 41.2, 12000.0, 4096 },
        { 25.3, 102400.0, 8192 }, { 26.0, 192000.0, 8192 }, { 110.0, 12000.0, 4096 },
    };
    const double continuing[] = { 0.0, 25.0, 25.4, 24.9, 12.6, 1.0, 1.0e-3, -110.0, 1.0e9, std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity() };

    for (const auto& w : windows)
        for (double cont : continuing)
        {
            SCOPED_TRACE (testing::Message() << w.hz << " Hz at " << w.rate << " Hz, " << w.count << " samples, continuing " << cont);
            // A decaying string-like tone: a strong second partial, so the continuity and
            // multiple checks run.
            auto x = tones::harmonicTone (w.hz, w.rate, w.count, { 0.5, 1.0, 0.4, 0.3 }, { 0.0, 1.0, 2.0, 0.5 }, 0.45 * w.rate);

            std::vector<PitchResult> results;
            for (double fill : { 1.0, 0.0, -1.0 })
            {
                std::vector<double> guarded ((size_t) (8 * velmora::pitch::scratchSize), fill);
                results.push_back (detectPitch (guarded.data(), x.data(), w.count, w.rate, 0.0, cont));
            }
            EXPECT_EQ (results[0].frequency, results[1].frequency);
            EXPECT_EQ (results[0].frequency, results[2].frequency);
            EXPECT_EQ (results[0].confidence, results[2].confidence);
            if (! (cont > 0.0) || ! std::isfinite (cont) || cont < velmora::pitch::lowestHz)
            {
                std::vector<double> scratch ((size_t) velmora::pitch::scratchSize, 1.0);
                EXPECT_EQ (detectPitch (scratch.data(), x.data(), w.count, w.rate, 0.0, 0.0).frequency, results[0].frequency);
            }
        }
}
