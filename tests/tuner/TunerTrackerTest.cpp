#include "ToneSignals.h"
#include "dsp/tuner/PitchDetector.h"
#include "dsp/tuner/TunerTracker.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <random>

namespace
{
double dbToGainForTest (double db) { return std::pow (10.0, db / 20.0); }

using velmora::TunerTracker;

// Feeds a capture stream to a tracker and steps it, as the tuner thread does.
struct Stepped
{
    TunerTracker tracker;

    explicit Stepped (double rate = 12000.0) { tracker.setSampleRate (rate); }

    void push (const float* samples, int count) { tracker.feed (samples, count); }
    void push (const std::vector<float>& samples) { push (samples.data(), (int) samples.size()); }
    bool step() { return tracker.step(); }
    double frequency() const { return tracker.latest().frequency; }
};

TEST (TunerTracker, AnalysesOnlyOnceTheWindowIsFullThenOncePerHop)
{
    const auto tone = tones::sine (220.0, 12000.0, 8000);

    {
        SCOPED_TRACE ("window filled in pieces");
        Stepped w;
        int pos = 0;
        for (int chunk : { 1000, 1000, 1000, 1095 })
        {
            w.push (tone.data() + pos, chunk);
            pos += chunk;
            EXPECT_FALSE (w.step()) << "after " << pos << " samples";
        }
        EXPECT_EQ (w.frequency(), 0.0);

        w.push (tone.data() + pos++, 1);
        EXPECT_TRUE (w.step()); // 4096 samples, all of them new
        EXPECT_NEAR (w.frequency(), 220.0, 0.1);

        w.push (tone.data() + pos, 1023);
        pos += 1023;
        EXPECT_FALSE (w.step());
        w.push (tone.data() + pos, 1);
        EXPECT_TRUE (w.step());
        EXPECT_FALSE (w.step()); // nothing new
    }
    {
        SCOPED_TRACE ("window filled in one read");
        Stepped w;
        w.push (tone.data(), 4096);
        EXPECT_TRUE (w.step());
        EXPECT_FALSE (w.step());
    }
}

TEST (TunerTracker, ALargeReadKeepsOnlyItsLastWindow)
{
    // 5000 samples in one read: a NaN anywhere in the analysed window means no pitch, so the
    // position of the NaN shows exactly which samples were kept.
    for (int nanAt : { 0, 903, 904, 4999 })
    {
        SCOPED_TRACE (nanAt);
        Stepped w;
        auto x = tones::sine (220.0, 12000.0, 5000);
        x[(size_t) nanAt] = std::numeric_limits<float>::quiet_NaN();
        w.push (x);
        ASSERT_TRUE (w.step());
        const bool kept = nanAt >= 5000 - TunerTracker::windowSize;
        EXPECT_EQ (w.frequency() == 0.0, kept);
    }
}

TEST (TunerTracker, EveryReadingAnalysesTheLatestWindowInArrivalOrder)
{
    // A gliding tone makes any misplaced, reordered or stale sample change the result. Each
    // reading must equal the detector run on the last 4096 samples of the stream. Every chunk is
    // fed in two pieces, which must be the same as feeding it whole.
    constexpr double rate = 12000.0;
    std::vector<float> stream (40000);
    double phase = 0.0;
    for (size_t i = 0; i < stream.size(); ++i)
    {
        const double f = 100.0 * std::pow (2.0, 0.25 * (double) i / (double) stream.size());
        phase += tones::twoPi * f / rate;
        stream[i] = (float) (0.4 * std::sin (phase) + 0.1 * std::sin (3.0 * phase));
    }

    Stepped w (rate);
    std::vector<double> scratch ((size_t) velmora::pitch::scratchSize);
    int pos = 0, sinceLast = 0, readings = 0;
    const int chunks[] = { 700, 0, 3500, 1, 1023, 1024, 5000, 200, 2048, 999, 4096, 17, 6000, 333, 1500 };

    for (int i = 0; pos < (int) stream.size(); ++i)
    {
        const int chunk = std::min (chunks[(size_t) i % std::size (chunks)], (int) stream.size() - pos);
        w.push (stream.data() + pos, chunk / 3);
        w.push (stream.data() + pos + chunk / 3, chunk - chunk / 3);
        pos += chunk;
        sinceLast += chunk;

        const bool due = pos >= TunerTracker::windowSize && sinceLast >= TunerTracker::hopSize;
        ASSERT_EQ (w.step(), due) << "at sample " << pos;
        if (! due)
            continue;

        sinceLast = 0;
        ++readings;
        const auto expected = velmora::detectPitch (scratch.data(), stream.data() + pos - TunerTracker::windowSize,
                                                    TunerTracker::windowSize, rate);
        ASSERT_GT (expected.frequency, 0.0);
        EXPECT_EQ (w.tracker.latest().frequency, expected.frequency) << "at sample " << pos;
        EXPECT_EQ (w.tracker.latest().confidence, expected.confidence) << "at sample " << pos;
    }
    EXPECT_GT (readings, 10);
}

// A plucked-like note (decaying harmonics) over mains hum with harmonics and a noise floor.
std::vector<float> noteOverHum (double noteHz, double noteSeconds, double humHz, double humPeak, double totalSeconds,
                                double noteStart, unsigned seed, double rate = 12000.0)
{
    std::mt19937 rng (seed);
    std::normal_distribution<double> noise (0.0, 3.0e-5);
    std::vector<float> x ((size_t) (totalSeconds * rate));
    const double humProfile[] = { 1.0, 0.35, 0.5, 0.12, 0.25, 0.06, 0.12 };
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double t = (double) i / rate;
        double v = noise (rng);
        for (size_t h = 0; h < std::size (humProfile); ++h)
            v += humPeak * 0.45 * humProfile[h] * std::sin (tones::twoPi * humHz * (double) (h + 1) * t + (double) h);
        const double u = t - noteStart;
        if (u >= 0.0 && u < noteSeconds)
            for (int k = 1; k <= 6; ++k)
                v += 0.3 / k * std::exp (-u * (0.8 + 0.3 * k)) * std::sin (tones::twoPi * noteHz * k * u + k);
        x[i] = (float) v;
    }
    return x;
}

struct Published
{
    double seconds;
    float frequency;
};

std::vector<Published> readAll (const std::vector<float>& stream, double rate = 12000.0)
{
    Stepped w (rate);
    std::vector<Published> out;
    for (size_t pos = 0; pos + 512 <= stream.size(); pos += 512)
    {
        w.push (stream.data() + pos, 512);
        if (w.step())
            out.push_back ({ (double) (pos + 512) / rate, (float) w.frequency() });
    }
    return out;
}

// Hum alone is never a note, before or after one; bass notes right next to the mains frequency
// (G1, A#1, B1) still read as themselves over that hum.
TEST (TunerTracker, MainsHumIsNeverReadAsANoteAndDoesNotHideOne)
{
    struct Case
    {
        double noteHz, humHz;
    };
    const double g1 = 440.0 * std::pow (2.0, -38.0 / 12.0), aSharp1 = 440.0 * std::pow (2.0, -35.0 / 12.0),
                 b1 = 440.0 * std::pow (2.0, -34.0 / 12.0);
    const Case cases[] = { { g1, 50.0 }, { g1 * std::pow (2.0, 20.0 / 1200.0), 50.0 }, { aSharp1, 60.0 }, { b1, 60.0 },
                           { 329.63, 60.0 }, { 82.41, 50.0 } };

    unsigned seed = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.noteHz << " Hz over " << c.humHz << " Hz hum");
        const double noteStart = 1.5, noteLength = 2.5;
        const auto readings = readAll (noteOverHum (c.noteHz, noteLength, c.humHz, dbToGainForTest (-50.0), 7.0, noteStart, seed++));
        int during = 0, right = 0;
        for (const auto& r : readings)
        {
            const double windowStart = r.seconds - TunerTracker::windowSize / 12000.0;
            if (r.seconds < noteStart || windowStart > noteStart + noteLength)
                EXPECT_EQ (r.frequency, 0.0f) << "hum read as a note at " << r.seconds << " s";
            else if (windowStart > noteStart + 0.05 && r.seconds < noteStart + noteLength)
            {
                ++during;
                right += std::abs (tones::centsBetween (r.frequency, c.noteHz)) < 3.0;
            }
        }
        EXPECT_GT (during, 15);
        EXPECT_EQ (right, during);
    }
}

// Mains interference wherever a weak grid or a generator puts it, and buzz (a fundamental 30 dB
// under strong odd harmonics), alone or after a note: never a note.
TEST (TunerTracker, MainsInterferenceOffFiftyOrSixtyAndBuzzAreNeverNotes)
{
    struct Case
    {
        double humHz;
        bool buzz, note;
    };
    const Case cases[] = { { 49.6, false, false }, { 50.4, false, true }, { 59.6, false, true }, { 60.4, false, false },
                           { 49.7, false, false }, { 49.1, false, false }, { 60.9, false, true }, { 60.0, true, false },
                           { 50.0, true, true }, { 59.7, true, false } };
    constexpr double rate = 12000.0;
    unsigned seed = 21;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.humHz << " Hz " << (c.buzz ? "buzz" : "hum") << (c.note ? " after a note" : " alone"));
        std::mt19937 rng (seed++);
        std::normal_distribution<double> noise (0.0, 1.0e-5);
        const double buzzProfile[] = { 0.03, 0.02, 1.0, 0.02, 0.8, 0.02, 0.6, 0.01, 0.45, 0.01, 0.35 };
        const double humProfile[] = { 1.0, 0.3, 0.5, 0.1, 0.2 };
        std::vector<float> x ((size_t) (7.0 * rate));
        for (size_t i = 0; i < x.size(); ++i)
        {
            const double t = (double) i / rate;
            double v = noise (rng);
            const double wander = 0.01 * std::sin (tones::twoPi * 0.1 * t);
            for (size_t h = 0; h < (c.buzz ? std::size (buzzProfile) : std::size (humProfile)); ++h)
                v += 0.003 * (c.buzz ? buzzProfile[h] : humProfile[h]) * std::sin (tones::twoPi * (c.humHz + wander) * (double) (h + 1) * t + (double) h);
            if (c.note && t < 2.0)
                for (int k = 1; k <= 5; ++k)
                    v += 0.2 / k * std::exp (-t * (0.8 + 0.3 * k)) * std::sin (tones::twoPi * 146.83 * k * t + k);
            x[i] = (float) v;
        }
        int judged = 0;
        for (const auto& r : readAll (x))
            if (r.seconds - TunerTracker::windowSize / rate > (c.note ? 2.5 : 0.0))
            {
                ++judged;
                EXPECT_EQ (r.frequency, 0.0f) << "read " << r.frequency << " Hz at " << r.seconds << " s";
            }
        EXPECT_GT (judged, 40);
    }
}

// Bass notes next to the mains frequency, held steady by a sustainer over hum: read as themselves
// to the end, never learned as the hum.
TEST (TunerTracker, SteadyBassNotesNearTheMainsAreNotTakenForHum)
{
    struct Case
    {
        int midi;
        double cents, humHz;
    };
    const Case cases[] = { { 31, 30.0, 50.0 }, { 31, -20.0, 50.0 }, { 32, -30.0, 50.0 }, { 34, 25.0, 60.0 }, { 35, -25.0, 60.0 } };
    constexpr double rate = 12000.0;
    for (const auto& c : cases)
    {
        const double f = 440.0 * std::pow (2.0, (c.midi + c.cents / 100.0 - 69.0) / 12.0);
        SCOPED_TRACE (testing::Message() << f << " Hz over " << c.humHz << " Hz hum");
        std::vector<float> x ((size_t) (8.0 * rate));
        for (size_t i = 0; i < x.size(); ++i)
        {
            const double t = (double) i / rate;
            double v = 0.002 * (std::sin (tones::twoPi * c.humHz * t) + 0.4 * std::sin (tones::twoPi * 3.0 * c.humHz * t + 1.0));
            if (t > 1.5)
                for (int k = 1; k <= 6; ++k)
                    v += 0.15 / k * std::min (1.0, (t - 1.5) / 0.003) * std::sin (tones::twoPi * f * k * (t - 1.5) + 0.5 * k);
            x[i] = (float) v;
        }
        int during = 0, right = 0;
        for (const auto& r : readAll (x))
            if (r.seconds - TunerTracker::windowSize / rate > 1.6)
            {
                ++during;
                right += std::abs (tones::centsBetween (r.frequency, f)) < 3.0;
            }
        EXPECT_GT (during, 60);
        EXPECT_EQ (right, during);
    }
}

// Quiet notes (peaks at -40 dBFS) with hum 30 dB under them and no silence before them, so the hum
// could not be learned first: read as themselves, never as the hum or a multiple of its period.
TEST (TunerTracker, QuietNotesOverHumWithNoLeadInAreReadAsThemselves)
{
    struct Case
    {
        double noteHz, humHz;
    };
    const Case cases[] = { { 329.63, 50.0 }, { 783.99, 60.0 }, { 1318.5, 50.0 }, { 440.0, 60.0 }, { 164.81, 50.0 } };
    constexpr double rate = 12000.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.noteHz << " Hz over " << c.humHz << " Hz hum");
        std::vector<float> x ((size_t) (3.0 * rate));
        for (size_t i = 0; i < x.size(); ++i)
        {
            const double t = (double) i / rate;
            double v = 0.01 * 0.0316 * (std::sin (tones::twoPi * c.humHz * t) + 0.5 * std::sin (tones::twoPi * 3.0 * c.humHz * t + 1.0));
            for (int k = 1; k <= 4; ++k)
                if (k * c.noteHz < 0.45 * rate)
                    v += 0.01 * 0.5 / k * std::exp (-t * (0.6 + 0.2 * k)) * std::sin (tones::twoPi * c.noteHz * k * t + k);
            x[i] = (float) v;
        }
        int readings = 0, right = 0;
        for (const auto& r : readAll (x))
            if (r.frequency > 0.0f)
            {
                ++readings;
                right += std::abs (tones::centsBetween (r.frequency, c.noteHz)) < 3.0;
            }
        EXPECT_GT (readings, 20);
        EXPECT_EQ (right, readings);
    }
}

// A note near a harmonic of the hum (three times the mains frequency) that dies away under it:
// its tail must not teach the hum model a wrong frequency, whose residue would read as a note at
// the mains frequency, a twelfth below the note.
TEST (TunerTracker, ANoteDyingUnderTheHumIsNeverReadAtTheMainsFrequency)
{
    for (const double humHz : { 50.0, 60.0 })
    {
        SCOPED_TRACE (testing::Message() << humHz << " Hz hum");
        const double noteHz = 3.0 * humHz * std::pow (2.0, 27.0 / 1200.0);
        const auto readings = readAll (noteOverHum (noteHz, 6.0, humHz, dbToGainForTest (-50.0), 9.0, 1.0, 11));
        int right = 0;
        for (const auto& r : readings)
            if (r.frequency > 0.0f)
            {
                EXPECT_LT (std::abs (tones::centsBetween (r.frequency, noteHz)), 50.0) << "read " << r.frequency << " Hz at " << r.seconds << " s";
                ++right;
            }
        EXPECT_GT (right, 30);
    }
}

// After a note only the noise floor is left: noise read as a pitch now and then is no note.
TEST (TunerTracker, TheNoiseFloorAfterANoteIsNotANote)
{
    std::mt19937 rng (5);
    std::normal_distribution<double> white (0.0, 1.0);
    std::vector<float> x ((size_t) (8.0 * 12000.0));
    double lp = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double t = (double) i / 12000.0;
        lp += 0.4 * (white (rng) - lp);
        double v = 2.0e-3 * lp;
        if (t > 1.0 && t < 3.0)
            v += 0.3 * std::exp (-(t - 1.0)) * std::sin (tones::twoPi * 196.0 * t);
        x[i] = (float) v;
    }
    int after = 0;
    for (const auto& r : readAll (x))
        if (r.seconds - TunerTracker::windowSize / 12000.0 > 3.05)
        {
            ++after;
            EXPECT_EQ (r.frequency, 0.0f) << r.seconds;
        }
    EXPECT_GT (after, 40);
}

// String after string with sustains held steady (a compressor, a sustainer, a sampled note's
// loop), the old string muted as the new one is plucked at the same level: the new note is read
// within 0.4 s, with or without quiet before the first one.
TEST (TunerTracker, ANewStringIsReadAfterASteadyOne)
{
    struct Case
    {
        double fromHz, toHz, leadIn;
    };
    const Case cases[] = { { 82.41, 110.0, 0.0 }, { 82.41, 110.0, 0.6 }, { 55.0, 73.42, 0.0 }, { 110.0, 82.41, 0.0 },
                           { 196.0, 246.94, 0.3 }, { 196.0, 98.0, 0.0 }, { 98.0, 196.0, 0.0 }, { 110.0, 330.0, 0.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.fromHz << " Hz then " << c.toHz << " Hz after " << c.leadIn << " s");
        constexpr double rate = 12000.0;
        const double change = c.leadIn + 1.5, end = change + 2.0;
        std::mt19937 rng (3);
        std::normal_distribution<double> noise (0.0, 1.0e-5);
        std::vector<float> x ((size_t) (end * rate));
        for (size_t i = 0; i < x.size(); ++i)
        {
            const double t = (double) i / rate;
            double v = noise (rng);
            const bool first = t >= c.leadIn && t < change;
            const double f = first ? c.fromHz : c.toHz, u = t - (first ? c.leadIn : change);
            if (t >= c.leadIn)
                for (int k = 1; k <= 8; ++k)
                    v += 0.2 / k * std::min (1.0, u / 0.003) * std::sin (tones::twoPi * f * k * u + 0.7 * k);
            x[i] = (float) v;
        }

        bool shownBy04 = false;
        int after = 0, right = 0;
        for (const auto& r : readAll (x))
        {
            if (r.seconds <= change || r.seconds > change + 0.4)
                continue;
            const bool isRight = std::abs (tones::centsBetween (r.frequency, c.toHz)) < 3.0;
            shownBy04 = shownBy04 || isRight;
        }
        for (const auto& r : readAll (x))
            if (r.seconds - TunerTracker::windowSize / rate > change + 0.05)
            {
                ++after;
                right += std::abs (tones::centsBetween (r.frequency, c.toHz)) < 1.0;
            }
        EXPECT_TRUE (shownBy04);
        EXPECT_EQ (right, after);
    }
}

// Late in a sampled note's decay its loop can leave a faint line an octave under it, with odd
// partials of its own: the wave then repeats better at twice the period. The string has not
// dropped an octave; the tuner goes on reading the note it has read since the pluck.
TEST (TunerTracker, ANoteDoesNotDropAnOctaveLateInItsDecay)
{
    constexpr double rate = 12000.0;
    for (double f : { 374.4, 391.6, 196.0 })
    {
        SCOPED_TRACE (testing::Message() << f << " Hz");
        std::vector<float> x ((size_t) (2.5 * rate));
        for (size_t i = 0; i < x.size(); ++i)
        {
            const double t = (double) i / rate;
            double v = 0.0;
            for (int k = 1; k <= 6; ++k)
                v += 0.2 / k * std::exp (-t * (0.8 + 0.3 * k)) * std::sin (tones::twoPi * f * k * t + 0.7 * k);
            // From 1.2 s: a line an octave under, 22 dB under the first partial, with its third and fifth.
            const double sub = 0.2 * std::exp (-t * 1.1) * dbToGainForTest (-22.0) * std::min (1.0, std::max (0.0, (t - 1.2) / 0.2));
            v += sub * (std::sin (tones::twoPi * 0.5 * f * t) + 0.3 * std::sin (tones::twoPi * 1.5 * f * t + 1.0)
                        + 0.2 * std::sin (tones::twoPi * 2.5 * f * t + 2.0));
            x[i] = (float) v;
        }

        int read = 0;
        for (const auto& r : readAll (x))
            if (r.seconds > 0.4 && r.frequency > 0.0f)
            {
                ++read;
                EXPECT_NEAR (tones::centsBetween (r.frequency, f), 0.0, 3.0) << "at " << r.seconds << " s";
            }
        EXPECT_GT (read, 20);
    }
}

TEST (TunerTracker, ResetStartsAgainWithAnEmptyWindow)
{
    Stepped w;
    w.push (tones::sine (220.0, 12000.0, 4000));
    EXPECT_FALSE (w.step());

    w.tracker.reset();
    w.push (tones::sine (220.0, 12000.0, 1000));
    EXPECT_FALSE (w.step()); // 5000 received in all, but only 1000 since the reset
    w.push (tones::sine (220.0, 12000.0, 3096));
    EXPECT_TRUE (w.step());
}
} // namespace
