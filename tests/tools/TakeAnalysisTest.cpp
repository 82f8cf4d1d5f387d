#include "ParameterArguments.h"
#include "analysis/ClipDetector.h"
#include "analysis/HumAnalysis.h"
#include "analysis/LevelWindows.h"
#include "analysis/NoteTracker.h"
#include "analysis/PeakMeter.h"
#include "analysis/Suggestions.h"
#include "analysis/SyntheticTake.h"
#include "dsp/MathConstants.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <functional>
#include <map>

namespace
{
using namespace velmora::analysis;
using velmora::pi;

// A signal of a few channels, generated frame by frame and fed to an analyser in uneven blocks,
// so that every state that crosses a block boundary is exercised.
struct Signal
{
    juce::AudioBuffer<float> buffer;

    Signal (int channels, int frames, const std::function<float (int channel, int frame)>& fn) : buffer (channels, frames)
    {
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                buffer.setSample (c, i, fn (c, i));
    }

    explicit Signal (const TakeRecipe& recipe) : buffer (recipe.channels, (int) std::llround (recipe.seconds * recipe.sampleRate))
    {
        TakeRenderer (recipe).render (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
    }

    void feed (const std::function<void (const float* const* channels, int n, int first)>& fn) const
    {
        const int sizes[] = { 512, 7, 1000, 333 };
        for (int start = 0, k = 0; start < buffer.getNumSamples(); ++k)
        {
            const int n = std::min (sizes[k % 4], buffer.getNumSamples() - start);
            const float* channels[2] = { buffer.getReadPointer (0, start),
                                         buffer.getReadPointer (std::min (1, buffer.getNumChannels() - 1), start) };
            fn (channels, n, start);
            start += n;
        }
    }
};

double db (double linear) { return 20.0 * std::log10 (linear); }

TEST (PeakMeter, FindsThePeakBetweenSamples)
{
    struct Case
    {
        const char* what;
        double hz, phase, amplitude;
        double samplePeakDb, interSamplePeakDb;
    };
    const double rate = 48000.0;
    const Case cases[] = {
        // A quarter of the sample rate at 45 degrees: every sample 3 dB under the crest.
        { "fs/4 at 45 degrees", rate / 4.0, pi / 4.0, 1.0, -3.01, 0.0 },
        { "fs/4 on its crests", rate / 4.0, 0.0, 0.5, -6.02, -6.02 },
        { "1 kHz", 1000.0, 0.3, 0.5, -6.02, -6.02 },
        { "15 kHz", 15000.0, 0.1, 0.8, -1.98, -1.94 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The tone on the second channel only: both channels are measured. It fades in, since a
        // tone that starts at full level rings over its crest when reconstructed.
        const Signal signal (2, 4800, [&] (int ch, int i)
        {
            const double fade = std::min (1.0, i / 480.0);
            return ch == 1 ? (float) (fade * c.amplitude * std::sin (2.0 * pi * c.hz * i / rate + c.phase)) : 0.0f;
        });
        PeakMeter meter (2);
        signal.feed ([&] (const float* const* ch, int n, int) { meter.add (ch, 2, n); });
        EXPECT_NEAR (db (meter.samplePeak()), c.samplePeakDb, 0.05);
        EXPECT_NEAR (db (meter.interSamplePeak()), c.interSamplePeakDb, 0.05);
    }
}

TEST (ClipDetector, GathersFlatTopsIntoPassages)
{
    const double rate = 48000.0;
    // Channel 1: a tone driven 6 dB into full scale from 0.5 s to 0.8 s, and again from 1.5 s to
    // 1.6 s; two full-scale samples in a row at 1.2 s (a legitimate peak, not a flat top); a
    // float file's overs at 1.8 s, which are not clipped (they only will be in fixed point).
    // Channel 0 stays clean.
    const Signal signal (2, (int) (2 * rate), [&] (int ch, int i)
    {
        const double t = i / rate;
        if (ch == 0)
            return 0.5f * (float) std::sin (2.0 * pi * 110.0 * t);
        if ((t >= 0.5 && t < 0.8) || (t >= 1.5 && t < 1.6))
            return (float) std::clamp (2.0 * std::sin (2.0 * pi * 110.0 * t), -1.0, 1.0);
        if (i == (int) (1.2 * rate) || i == (int) (1.2 * rate) + 1)
            return 1.0f;
        if (i >= (int) (1.8 * rate) && i < (int) (1.8 * rate) + 4)
            return 1.3f;
        return 0.0f;
    });

    ClipDetector clips (2, rate);
    signal.feed ([&] (const float* const* ch, int n, int first) { clips.add (ch, 2, n, first); });
    LevelReport report;
    clips.finish (report);

    ASSERT_EQ (report.passageCount, 2);
    ASSERT_EQ (report.passages.size(), 2u);
    EXPECT_NEAR (report.passages[0].startSeconds, 0.5, 0.005);
    EXPECT_NEAR (report.passages[0].endSeconds, 0.8, 0.005);
    // Each 110 Hz cycle clips once up and once down.
    EXPECT_NEAR (report.passages[0].runs, 2 * 0.3 * 110, 2);
    EXPECT_NEAR (report.passages[1].startSeconds, 1.5, 0.005);
    EXPECT_EQ (report.overFullScaleSamples, 4);
    EXPECT_FLOAT_EQ ((float) report.overFullScalePeak, 1.3f);

    std::int64_t runs = 0, samples = 0;
    for (const auto& p : report.passages)
    {
        runs += p.runs;
        samples += p.samples;
    }
    EXPECT_EQ (report.clippedRuns, runs);
    EXPECT_EQ (report.clippedSamples, samples);
}

TEST (ClipDetector, ARunAtTheEndOfTheTakeCountsAndASignChangeSplitsRuns)
{
    const Signal signal (1, 100, [] (int, int i) { return i < 94 ? 0.0f : (i < 97 ? 1.0f : -1.0f); });
    ClipDetector clips (1, 48000.0);
    signal.feed ([&] (const float* const* ch, int n, int first) { clips.add (ch, 1, n, first); });
    LevelReport report;
    clips.finish (report);
    EXPECT_EQ (report.clippedRuns, 2);
    EXPECT_EQ (report.clippedSamples, 6);
    EXPECT_EQ (report.passageCount, 1);
}

TEST (LevelWindows, FloorFromTheQuietestWindowsAndPlayingAboveIt)
{
    const double rate = 44100.0;
    // Digital silence for 1 s, then notes at -20 dBFS RMS (a sine of peak -17 dBFS) for 0.6 s of
    // every second over a floor of white noise at -70 dBFS RMS.
    TakeRecipe floorOnly;
    floorOnly.sampleRate = rate;
    floorOnly.seconds = 9.0;
    floorOnly.noiseDbfs = -70.0;
    const Signal noise (floorOnly);
    const double noteAmplitude = std::pow (10.0, -20.0 / 20.0) * std::sqrt (2.0);
    const Signal take (1, (int) (10 * rate), [&] (int, int i)
    {
        const double t = i / rate;
        if (t < 1.0)
            return 0.0f;
        const double inSecond = std::fmod (t, 1.0);
        const double note = inSecond < 0.6 ? noteAmplitude * std::sin (2.0 * pi * 220.0 * t) : 0.0;
        return (float) (note + noise.buffer.getSample (0, i - (int) rate));
    });

    LevelWindows windows (1, rate);
    take.feed ([&] (const float* const* ch, int n, int) { windows.add (ch, 1, n); });
    NoiseReport report;
    windows.finish (report);

    ASSERT_TRUE (report.floorDbfs && report.playingDbfs && report.floorPeakDbfs && report.playingPeakDbfs);
    EXPECT_NEAR (*report.floorDbfs, -70.0, 0.3);
    EXPECT_GT (*report.floorPeakDbfs, -70.0 + 6.0); // noise peaks stand well above its RMS
    EXPECT_LT (*report.floorPeakDbfs, -70.0 + 14.0);
    EXPECT_NEAR (*report.playingDbfs, -20.0, 0.3);
    EXPECT_NEAR (*report.playingPeakDbfs, -17.0, 0.3);
    EXPECT_NEAR (report.silentSeconds, 1.0, 0.06);

    // The same take recorded with an offset of 0.005 (-46 dBFS), the silence left at zero: with
    // the offset given, the floor and the silence read as before.
    const Signal offsetTake (1, (int) (10 * rate), [&] (int, int i)
                             { return take.buffer.getSample (0, i) == 0.0f ? 0.0f : take.buffer.getSample (0, i) + 0.005f; });
    LevelWindows centred (1, rate);
    centred.setOffsets ({ 0.005 });
    offsetTake.feed ([&] (const float* const* ch, int n, int) { centred.add (ch, 1, n); });
    NoiseReport withOffset;
    centred.finish (withOffset);
    ASSERT_TRUE (withOffset.floorDbfs);
    EXPECT_NEAR (*withOffset.floorDbfs, *report.floorDbfs, 0.1);
    EXPECT_NEAR (withOffset.silentSeconds, report.silentSeconds, 1e-9);

    // All digital silence: no floor at all.
    const Signal silence (1, 48000, [] (int, int) { return 0.0f; });
    LevelWindows silent (1, 48000.0);
    silence.feed ([&] (const float* const* ch, int n, int) { silent.add (ch, 1, n); });
    NoiseReport none;
    silent.finish (none);
    EXPECT_FALSE (none.floorDbfs);
    EXPECT_FALSE (none.playingDbfs);
}

TEST (HumAnalysis, MeasuresTheMainsFundamentalToATenthOfAHertzAndEachHarmonic)
{
    struct Case
    {
        double rate, hz, humDb, noiseDb;
        std::vector<double> harmonicsDb;
        bool withNotes;
    };
    const Case cases[] = {
        { 48000.0, 50.0, -50.0, -80.0, { -10.0, -4.0 }, false },
        { 44100.0, 49.9, -62.0, -85.0, { -20.0, -8.0, -30.0, -14.0 }, true },
        { 96000.0, 60.0, -45.0, -75.0, { -12.0, -6.0 }, true },
        { 48000.0, 60.1, -58.0, -82.0, {}, false },
        // A weak grid or a generator, and buzz: a fundamental 30 dB under strong odd harmonics.
        { 48000.0, 49.6, -56.0, -84.0, { -10.0, -6.0 }, true },
        { 44100.0, 50.4, -56.0, -84.0, { -12.0, -4.0 }, true },
        { 48000.0, 59.6, -60.0, -86.0, { -12.0, -6.0 }, false },
        { 48000.0, 60.4, -56.0, -84.0, { -10.0, -6.0 }, true },
        { 48000.0, 60.0, -86.0, -96.0, { -4.0, 30.0, -4.0, 28.0, -6.0, 26.0 }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.hz) + " Hz at " + juce::String (c.humDb) + " dBFS, " + juce::String (c.rate) + " Hz");
        TakeRecipe recipe;
        recipe.sampleRate = c.rate;
        recipe.seconds = 8.0;
        recipe.noiseDbfs = c.noiseDb;
        recipe.humHz = c.hz;
        recipe.humDbfs = c.humDb;
        recipe.humHarmonicsDb = c.harmonicsDb;
        if (c.withNotes) // a bass note near the mains frequency (B1) and a guitar note, with gaps
            recipe.notes = { { 0.5, 1.5, noteHz (35, 0.0), 0.4 }, { 3.0, 1.5, noteHz (52, 10.0), 0.3 }, { 5.5, 1.0, noteHz (31, 0.0), 0.4 } };
        const Signal take (recipe);

        HumAnalysis hum (c.rate);
        take.feed ([&] (const float* const* ch, int n, int) { hum.add (ch[0], n); });
        NoiseReport report;
        hum.finish (report);

        ASSERT_TRUE (report.hum);
        EXPECT_EQ (report.hum->mainsHz, c.hz < 55.0 ? 50.0 : 60.0);
        EXPECT_NEAR (report.hum->fundamentalHz, c.hz, 0.03);

        double total = 1.0;
        for (double h : c.harmonicsDb)
            total += std::pow (10.0, h / 10.0);
        EXPECT_NEAR (report.hum->levelDbfs, c.humDb + 10.0 * std::log10 (total), 0.3);

        // Every harmonic within 30 dB of the total is listed, at its level; none that is absent.
        std::vector<std::pair<int, double>> expected;
        if (-30.0 + 10.0 * std::log10 (total) < 0.0)
            expected.push_back ({ 1, c.humDb });
        for (size_t k = 0; k < c.harmonicsDb.size(); ++k)
            if (c.harmonicsDb[k] > -30.0 + 10.0 * std::log10 (total))
                expected.push_back ({ (int) k + 2, c.humDb + c.harmonicsDb[k] });
        ASSERT_EQ (report.hum->harmonics.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k)
        {
            EXPECT_EQ (report.hum->harmonics[k].number, expected[k].first);
            EXPECT_NEAR (report.hum->harmonics[k].levelDbfs, expected[k].second, 0.5) << "harmonic " << expected[k].first;
        }
    }
}

TEST (HumAnalysis, NoHumInNoiseOrNotesAlone)
{
    TakeRecipe recipe;
    recipe.seconds = 6.0;
    recipe.noiseDbfs = -70.0;
    // G1 and B1 lie close to 50 and 60 Hz; plucked and decaying, they are not hum.
    recipe.notes = { { 0.5, 2.0, noteHz (31, 0.0), 0.5 }, { 3.0, 2.5, noteHz (35, 0.0), 0.5 } };
    const Signal take (recipe);
    HumAnalysis hum (recipe.sampleRate);
    take.feed ([&] (const float* const* ch, int n, int) { hum.add (ch[0], n); });
    NoiseReport report;
    hum.finish (report);
    EXPECT_FALSE (report.hum);
}

// Readings as the tuner publishes them, one per hop of about 85 ms.
struct ReadingScript
{
    NoteTracker tracker { 440.0, 0.17 };
    double time = 0.0;

    void play (int midiNote, double cents, int readings, double wobble = 0.0)
    {
        for (int i = 0; i < readings; ++i)
        {
            // The first reading of a note sharp by its attack, the rest around its pitch.
            const double c = cents + (i == 0 ? 15.0 : wobble * ((i % 3) - 1));
            tracker.add (time, { noteHz (midiNote, c), 0.95, 0.0 });
            time += 0.085;
        }
    }
    void rest (int readings)
    {
        for (int i = 0; i < readings; ++i, time += 0.085)
            tracker.add (time, { 0.0, 0.0, 0.0 });
    }
};

TEST (NoteTracker, SustainedNotesWithTheMedianOfTheirReadings)
{
    ReadingScript script;
    script.play (40, -6.0, 12, 1.0); // E2
    script.rest (3);
    script.play (45, 4.0, 3);        // too short to count
    script.play (45, 4.0, 8);        // A2, straight after: a new note
    script.tracker.add (script.time, { 110.0, 0.5, 0.0 }); // an uncertain reading ends a note too
    script.play (52, 12.0, 20, 2.0);
    script.tracker.finish();

    const auto& notes = script.tracker.notes();
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (notes[0].midiNote, 40);
    EXPECT_NEAR (notes[0].cents, -6.0, 1.0e-6);
    EXPECT_EQ (notes[0].readings, 12);
    EXPECT_NEAR (notes[0].startSeconds, 0.0, 1.0e-9); // its audio began before the first reading
    EXPECT_NEAR (notes[0].endSeconds, 11 * 0.085, 1.0e-9);
    EXPECT_EQ (notes[1].midiNote, 69 - 24); // the short A2 merges into the next: same note, no gap
    EXPECT_EQ (notes[1].readings, 11);
    EXPECT_NEAR (notes[1].cents, 4.0, 1.0e-6);
    EXPECT_NEAR (notes[2].cents, 12.0, 1.0e-6);
}

TEST (NoteTracker, GroupsMediansAndDriftOverTheTake)
{
    // Three strings tuned apart, the whole instrument sinking 3 cents over the take; an offset
    // string heard only late must not read as a drift of its own.
    TuningReport report;
    const double offsets[] = { -6.0, 4.0, 10.0 };
    for (int i = 0; i < 30; ++i)
    {
        const int string = i < 24 ? i % 2 : 2;
        const double t = i * 2.0;
        report.notes.push_back ({ t, t + 1.0, 40 + 5 * string, offsets[string] - 3.0 * i / 29.0, 10 });
    }
    summariseTuning (report);

    ASSERT_EQ (report.groups.size(), 3u);
    EXPECT_EQ (report.groups[0].midiNote, 40);
    EXPECT_EQ (report.groups[0].count, 12);
    EXPECT_NEAR (report.groups[0].medianCents, -6.0 - 3.0 * 11.0 / 29.0, 1.0e-9);
    for (const auto& g : report.groups)
    {
        ASSERT_TRUE (g.driftCents);
        EXPECT_NEAR (*g.driftCents, -3.0, 1.0e-9) << g.midiNote;
    }
    ASSERT_TRUE (report.driftCents);
    EXPECT_NEAR (*report.driftCents, -3.0, 1.0e-9);
    EXPECT_EQ (report.inTune, 7); // the string 4 cents sharp, while the drift keeps it within 3

    // Two notes give no drift.
    TuningReport two;
    two.notes = { { 0.0, 1.0, 40, 1.0, 5 }, { 5.0, 6.0, 40, 2.0, 5 } };
    summariseTuning (two);
    EXPECT_FALSE (two.driftCents);
    EXPECT_FALSE (two.groups[0].driftCents);
    EXPECT_EQ (two.inTune, 2);
    EXPECT_NEAR (*two.medianCents, 1.5, 1.0e-9);
}

TEST (Suggestions, WithinRangeAcceptedByTheProcessCommandAndExplained)
{
    struct Case
    {
        const char* what;
        std::optional<double> floorPeak, playingPeak;
        std::vector<int> notes; // MIDI
        const char* threshold;  // nullptr = none suggested
        const char* lowHz;
        double humHz = 0.0;     // hum found at this frequency
    };
    const Case cases[] = {
        { "room over the floor", -60.0, -10.0, { 40, 45 }, "-50.0", "58" },
        { "little room", -40.0, -15.0, { 28 }, "-27.5", "29" },      // halfway; E1 at 41.2 Hz
        { "floor under the range", -95.0, -20.0, { 21 }, "-80.0", "20" }, // A0 at 27.5 Hz
        { "no playing", -60.0, std::nullopt, {}, nullptr, nullptr },
        { "digital silence", std::nullopt, std::nullopt, { 64 }, nullptr, "233" },
        // A note read at the hum's own frequency (B1 -49 cents is 60 Hz) is not what the low cut
        // is placed under; with nothing else it is not placed at all.
        { "a note at the hum", -60.0, -10.0, { 35, 45 }, "-50.0", "78", 60.0 },
        { "only the hum", -60.0, -10.0, { 35 }, "-50.0", nullptr, 60.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TakeReport report;
        report.noise.floorPeakDbfs = c.floorPeak;
        report.noise.playingPeakDbfs = c.playingPeak;
        for (int midi : c.notes)
            report.tuning.notes.push_back ({ 0.0, 1.0, midi, c.humHz > 0.0 && midi == 35 ? -49.0 : 0.0, 8 });
        if (c.humHz > 0.0)
        {
            HumReport hum;
            hum.mainsHz = 60.0;
            hum.fundamentalHz = c.humHz;
            report.noise.hum = hum;
        }
        suggestSettings (report);

        std::map<std::string, std::string> values;
        for (const auto& s : report.suggestions)
        {
            values[s.id] = s.value;
            EXPECT_FALSE (s.reason.empty());
            EXPECT_EQ (s.reason.find ('\n'), std::string::npos);
            juce::String error;
            const auto parsed = velmora::cli::parseAssignment (juce::String (s.id) + "=" + juce::String (s.value), error);
            EXPECT_TRUE (parsed) << error;
        }
        EXPECT_EQ (values.count ("threshold") ? values["threshold"] : "none", c.threshold ? c.threshold : "none");
        EXPECT_EQ (values.count ("lowHz") ? values["lowHz"] : "none", c.lowHz ? c.lowHz : "none");
        EXPECT_EQ (report.suggestions.size() + report.notSuggested.size(), 2u);
    }
}
} // namespace

#include "analysis/TableCell.h"

namespace
{
// A take's name in the session table: one row whatever the name holds, aligned by the columns a
// terminal shows, and long names kept apart.
TEST (TableCell, NamesStayOnOneAlignedRowAndDistinguishable)
{
    const auto codePoints = [] (const std::string& s) { return juce::String::fromUTF8 (s.c_str()).length(); };
    struct Case
    {
        std::string name;
        int codePointsInCell; // 28 columns; a wide character takes two
        const char* shown;
    };
    const Case cases[] = {
        { "take\nname.wav", 28, "take\\nname.wav" },
        { "\x1b[31mred.wav", 28, "\\x1b[31mred.wav" },
        { "\xc3\x9c" "bung-Gitarre.wav", 28, "bung-Gitarre.wav" },
        { "\xe6\x97\xa5\xe6\x9c\xac.wav", 26, ".wav" },
        { "2024-05-12_Midnight_Train_take01.wav", 28, "take01.wav" },
        { "2024-05-12_Midnight_Train_take02.wav", 28, "take02.wav" },
    };
    std::vector<std::string> cells;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto cell = tableCell (c.name, 28);
        EXPECT_EQ (cell.find_first_of ("\n\r\x1b"), std::string::npos);
        EXPECT_EQ (codePoints (cell), c.codePointsInCell) << cell;
        EXPECT_NE (cell.find (c.shown), std::string::npos) << cell;
        cells.push_back (cell);
    }
    EXPECT_NE (cells[4], cells[5]);
}
} // namespace
