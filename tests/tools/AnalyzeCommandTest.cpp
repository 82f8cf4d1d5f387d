/*
 * Checks the analyze command against takes whose contents are known in advance. A take is
 * synthesised from a recipe, the command runs on it through runCli, and its JSON or text is
 * compared with figures worked out from the same recipe, so a recipe and its expectations must
 * change together. The first test also feeds the suggested arguments to the process command, loads
 * the saved preset and counts pixels in the plot. Another test runs bad arguments and checks exit
 * codes and messages. The last one calls analyseTake directly, because it has to stop the analysis
 * at a chosen moment.
 */
#include "CliTestSupport.h"
#include "analysis/SyntheticTake.h"
#include "analysis/TakeAnalyser.h"
#include "analysis/TuningPlot.h"

#include "processor/VelmoraProcessor.h"
#include "core/tuner/TunerDisplay.h"

#include <map>

namespace
{
using clitest::runCli;
using namespace velmora::analysis;

juce::var parseJson (const std::string& text)
{
    juce::var result;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function that returns void.
    // After bad JSON the caller therefore goes on, with the raw text shown in the failure.
    EXPECT_TRUE (juce::JSON::parse (juce::String::fromUTF8 (text.c_str()), result).wasOk()) << text;
    return result;
}

// The example take knows its answers: every note's pitch, the hum, the floor and the clipped note.
TEST (AnalyzeCommand, ReportsTheExampleTakesKnownAnswers)
{
    const clitest::ScratchFolder scratch;
    const auto take = scratch.dir.getChildFile ("take.wav");
    const auto plot = scratch.dir.getChildFile ("plot.png");
    const auto preset = scratch.dir.getChildFile ("From the take.velmora");
    auto r = runCli ({ "analyze", "--make-example", take.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.err;

    r = runCli ({ "analyze", take.getFullPathName(), "--json", "--png", plot.getFullPathName(), "--save-preset", preset.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    EXPECT_TRUE (r.err.empty()) << r.err;
    const auto json = parseJson (r.out);
    // The truth for all the comparisons below. It has to describe the same take that
    // --make-example wrote above.
    const auto recipe = exampleRecipe();

    // Level: the one note hit hard clips on its first peaks.
    const auto& level = json["level"];
    EXPECT_NEAR ((double) level["samplePeakDbfs"], 0.0, 0.01);
    // Samples stop at 0 dBFS, but the curve rebuilt between clipped samples rises above it, so
    // this peak must be positive.
    EXPECT_GT ((double) level["interSamplePeakDbfs"], 0.0);
    // ASSERT, because the lines below index the first passage.
    ASSERT_EQ ((int) level["clippedPassageCount"], 1);
    // A peak above 1.0 is over full scale and so clips in the file. The result is dereferenced
    // unchecked, so the recipe must keep such a note.
    const auto& loud = *std::find_if (recipe.notes.begin(), recipe.notes.end(), [] (const auto& n) { return n.peak > 1.0; });
    EXPECT_NEAR ((double) level["clippedPassages"][0]["startSeconds"], loud.start, 0.01);
    EXPECT_LT ((double) level["clippedPassages"][0]["endSeconds"], loud.start + loud.length);

    // Noise: the floor is the hum and the noise together; the hum with its harmonics.
    const auto& noise = json["noise"];
    // Power of the hum relative to its fundamental, which counts as 1.0. Harmonic levels are in dB
    // relative to the fundamental, so one at -10 dB adds 0.1 and the total becomes 1.1, or +0.41
    // dB.
    double humPower = 1.0;
    for (double h : recipe.humHarmonicsDb)
        humPower += std::pow (10.0, h / 10.0);
    const double humDb = recipe.humDbfs + 10.0 * std::log10 (humPower);
    // Hum and noise are unrelated signals, so their powers add, not their decibels: two equal
    // levels would give a floor 3 dB above either.
    const double floorDb = 10.0 * std::log10 (std::pow (10.0, humDb / 10.0) + std::pow (10.0, recipe.noiseDbfs / 10.0));
    EXPECT_NEAR ((double) noise["floorDbfs"], floorDb, 0.5);
    const auto& hum = noise["hum"];
    EXPECT_EQ ((double) hum["mainsHz"], 50.0);
    EXPECT_NEAR ((double) hum["fundamentalHz"], recipe.humHz, 0.05);
    EXPECT_NEAR ((double) hum["levelDbfs"], humDb, 0.3);
    // One more than the recipe lists, because the report counts the fundamental as its first
    // harmonic.
    ASSERT_EQ (hum["harmonics"].size(), (int) recipe.humHarmonicsDb.size() + 1);
    // Index 2 in the report is the third harmonic. The recipe's list starts at the second
    // harmonic, so the same one is at index 1 there.
    EXPECT_NEAR ((double) hum["harmonics"][2]["levelDbfs"], recipe.humDbfs + recipe.humHarmonicsDb[1], 0.5);

    // Tuning: every note found with its deviation, each string's median, and the drift.
    const auto& tuning = json["tuning"];
    // Found and true notes are paired by index below, so the counts must agree first and both
    // lists must run in the same order.
    ASSERT_EQ (tuning["notes"].size(), (int) recipe.notes.size());
    std::map<int, std::vector<double>> truthByNote;
    for (int i = 0; i < (int) recipe.notes.size(); ++i)
    {
        const auto& truth = recipe.notes[(size_t) i];
        const auto& found = tuning["notes"][i];
        // MIDI number with its fraction, for A4 = 440 Hz: 110 Hz gives 12 * -2 + 69 = 45, which is
        // A2. The distance to the nearest whole number, times 100, is the deviation in cents, so
        // 45.07 is 7 cents sharp.
        const double midi = 12.0 * std::log2 (truth.hz / 440.0) + 69.0;
        const int note = (int) std::round (midi);
        SCOPED_TRACE ("note " + juce::String (i));
        EXPECT_EQ ((int) found["midiNote"], note);
        EXPECT_NEAR ((double) found["cents"], (midi - note) * 100.0, 0.3);
        EXPECT_NEAR ((double) found["startSeconds"], truth.start, 0.15);
        truthByNote[note].push_back ((midi - note) * 100.0);
    }
    ASSERT_EQ (tuning["groups"].size(), (int) truthByNote.size());
    for (int g = 0; g < tuning["groups"].size(); ++g)
    {
        const auto& group = tuning["groups"][g];
        auto& truth = truthByNote[(int) group["midiNote"]];
        // Sorted for the median below. This loses the order in time, so the drift is compared with
        // a fixed figure instead of being worked out from these values.
        std::sort (truth.begin(), truth.end());
        EXPECT_EQ ((int) group["count"], (int) truth.size());
        // The mean of the two middle values, which is the median for an even count: with four
        // notes, indices 1 and 2. The recipe must play each pitch an even number of times for this
        // to hold.
        EXPECT_NEAR ((double) group["medianCents"], 0.5 * (truth[truth.size() / 2 - 1] + truth[truth.size() / 2]), 0.3);
        EXPECT_NEAR ((double) group["driftCents"], -3.0, 0.3);
    }
    EXPECT_NEAR ((double) tuning["driftCents"], -3.0, 0.2);

    // Suggestions: a low cut half an octave under E2, a threshold between floor and playing.
    std::map<juce::String, juce::String> suggested;
    // Starts as a complete process command line. The loop appends each suggestion's argument, so
    // the run further down fails if one of them is not accepted.
    juce::StringArray processArgs { "process", take.getFullPathName(), scratch.dir.getChildFile ("out.wav").getFullPathName() };
    for (int i = 0; i < json["suggestions"].size(); ++i)
    {
        const auto& s = json["suggestions"][i];
        suggested[s["id"].toString()] = s["value"].toString();
        juce::StringArray words;
        // Splits at spaces outside double quotes, as a shell would: "--set lowHz=58" becomes the
        // two arguments --set and lowHz=58.
        words.addTokens (s["argument"].toString(), " ", "\"");
        processArgs.addArray (words);
    }
    // E2 is 82.41 Hz. Half an octave lower is 82.41 / 1.4142 = 58.27, rounded to 58.
    EXPECT_EQ (suggested["lowHz"], "58");
    const double threshold = suggested["threshold"].getDoubleValue();
    // The threshold must clear the loudest moments of the floor by 6 dB and stay 20 dB under the
    // playing peak.
    EXPECT_GT (threshold, (double) noise["floorPeakDbfs"] + 6.0);
    EXPECT_LT (threshold, (double) noise["playingPeakDbfs"] - 20.0);

    // The printed arguments are what velmora process takes.
    const auto processed = runCli (processArgs);
    EXPECT_EQ (processed.exitCode, 0) << processArgs.joinIntoString (" ") << "\n" << processed.err;

    // The preset holds the suggestions over the defaults.
    VelmoraProcessor processor;
    ASSERT_TRUE (processor.getPresetManager().loadPresetFile (preset));
    EXPECT_NEAR (processor.getRawValue (velmora::Param::lowHz), 58.0f, 0.01f);
    // Compared with the value read from the JSON, so the report and the preset must agree on the
    // threshold.
    EXPECT_NEAR (processor.getRawValue (velmora::Param::threshold), (float) threshold, 0.01f);
    EXPECT_EQ (processor.getRawValue (velmora::Param::mudHz), 350.0f);

    // The plot: a PNG of the plot's size showing the in-tune band and E2's marks in their colour.
    const auto image = juce::ImageFileFormat::loadFrom (plot);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), plotWidth);
    EXPECT_EQ (image.getHeight(), plotHeight);
    // The lowest note of the take, E2, has the first colour.
    TuningReport lowestFirst;
    // 40 is the MIDI number of E2.
    lowestFirst.groups.push_back ({ 40, 4, 0.0, {} });
    const auto eColour = legendEntries (lowestFirst).front().colour;
    int eMarks = 0;
    // Every second pixel in both directions, a quarter of the image, is enough. The match is
    // exact, so blended edge pixels do not count.
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
            eMarks += image.getPixelAt (x, y) == eColour ? 1 : 0;
    EXPECT_GT (eMarks, 50);
}

TEST (AnalyzeCommand, TextReportOnAStereoTakeWith60HzHumAndAReference)
{
    TakeRecipe recipe;
    recipe.sampleRate = 44100.0;
    recipe.channels = 2;
    recipe.seconds = 8.0;
    recipe.noiseDbfs = -84.0;
    recipe.humHz = 59.9;
    recipe.humDbfs = -58.0;
    recipe.humHarmonicsDb = { -20.0, -9.0 };
    // Notes start at 0.4, 2.3, 4.2 and 6.1 s and last 1.3 s. The gaps between them leave only hum
    // and noise to measure.
    for (int i = 0; i < 4; ++i)
        recipe.notes.push_back ({ 0.4 + 1.9 * i, 1.3, 108.0 * std::pow (2.0, 7.0 / 1200.0), 0.25 }); // A2 7 cents sharp at A4 = 432 Hz

    const clitest::ScratchFolder scratch;
    const auto take = scratch.dir.getChildFile ("hum60.wav");
    juce::String error;
    ASSERT_TRUE (writeSyntheticTake (recipe, take, error)) << error;

    const auto r = runCli ({ "analyze", take.getFullPathName(), "--reference", "432" });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    // Every string must appear in the report except the last, "no sustained", which must not. The
    // low cut follows the notes as played: 108 Hz raised by 7 cents is 108.44 Hz, and half an
    // octave lower is 76.7, rounded to 77.
    for (const char* expected : { "2 ch, 44100 Hz, 24-bit, 0:08.00", "clipping            none", "59.9 Hz (60 Hz mains)",
                                  "Tuning  (A4 = 432.0 Hz", "A2: 4 notes, +7.0 cents median", "--set threshold=",
                                  "--set lowHz=77", "no sustained" })
        if (std::string (expected) != "no sustained")
            EXPECT_NE (r.out.find (expected), std::string::npos) << expected << "\n" << r.out;
        else
            EXPECT_EQ (r.out.find (expected), std::string::npos) << r.out;
}

// Mains interference off 50 or 60 Hz, buzz and strummed chords: the hum is found and reported
// with its harmonics, and neither it nor a chord's common period turns into notes or into the
// low-cut suggestion.
TEST (AnalyzeCommand, HumBuzzAndChordsAreNeverNotes)
{
    struct Case
    {
        const char* what;
        double humHz, humDb;
        // Relative to humDb, starting with the second harmonic.
        std::vector<double> harmonicsDb;
        bool chords;
        int lowestNote;  // the lowest note played
        int strongest;   // the hum harmonic expected loudest (0 = no hum)
    };
    // In the buzz case the fundamental is at -88 dBFS and its third harmonic 30 dB higher, at -58,
    // so the fundamental must be found although it is far from the loudest. The chord case has no
    // hum: its level of -200 dB is far below the noise.
    const Case cases[] = {
        { "49.7 Hz hum", 49.7, -58.0, { -14.0, -6.0 }, false, 45, 1 },
        { "50.4 Hz hum", 50.4, -58.0, { -10.0, -6.0 }, false, 45, 1 },
        { "59.6 Hz hum", 59.6, -58.0, { -12.0, -8.0 }, false, 45, 1 },
        { "60 Hz buzz", 60.0, -88.0, { -4.0, 30.0, -4.0, 28.0, -6.0, 26.0, -8.0, 24.0 }, false, 45, 3 },
        { "strummed E major", 0.0, -200.0, {}, true, 40, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TakeRecipe recipe;
        recipe.seconds = 10.0;
        recipe.noiseDbfs = -86.0;
        recipe.humHz = c.humHz;
        recipe.humDbfs = c.humDb;
        recipe.humHarmonicsDb = c.harmonicsDb;
        for (int i = 0; i < 4; ++i)
        {
            const double start = 0.8 + 2.3 * i;
            // The six strings of an open E major chord, E2 to E4. The last one enters 75 ms after
            // the first, and all of them ring together.
            if (c.chords) // a downstroke, the strings 15 ms apart
                for (int s = 0; s < 6; ++s)
                    recipe.notes.push_back ({ start + 0.015 * s, 1.5, noteHz (std::vector<int> { 40, 47, 52, 56, 59, 64 }[(size_t) s], 0.0), 0.12 });
            else
                recipe.notes.push_back ({ start, 1.4, noteHz (i % 2 == 0 ? 45 : 50, 0.0), 0.3 });
        }

        const clitest::ScratchFolder scratch;
        const auto take = scratch.dir.getChildFile ("take.wav");
        juce::String error;
        ASSERT_TRUE (writeSyntheticTake (recipe, take, error)) << error;
        const auto r = runCli ({ "analyze", take.getFullPathName(), "--json" });
        ASSERT_EQ (r.exitCode, 0) << r.err;
        const auto json = parseJson (r.out);

        const auto& hum = json["noise"]["hum"];
        if (c.strongest > 0)
        {
            ASSERT_TRUE (hum.isObject()) << r.out;
            // The tolerance is tight enough to tell 49.7 Hz from 50, so reporting the nominal
            // mains frequency would fail.
            EXPECT_NEAR ((double) hum["fundamentalHz"], c.humHz, 0.05);
            EXPECT_EQ ((double) hum["mainsHz"], c.humHz < 55.0 ? 50.0 : 60.0);
            int loudest = 0;
            // Lower than any level in the report, so the first harmonic always replaces it.
            double loudestDb = -300.0;
            for (int i = 0; i < hum["harmonics"].size(); ++i)
                if ((double) hum["harmonics"][i]["levelDbfs"] > loudestDb)
                {
                    loudestDb = hum["harmonics"][i]["levelDbfs"];
                    loudest = hum["harmonics"][i]["number"];
                }
            EXPECT_EQ (loudest, c.strongest);
        }

        const auto& notes = json["tuning"]["notes"];
        for (int i = 0; i < notes.size(); ++i)
        {
            // Hum taken for a note would lie lower: 50 Hz is near MIDI note 31, and 60 Hz lies
            // between 34 and 35. So would a chord's common period: E2 and B2 are in the ratio 2:3
            // and share 41.2 Hz, an octave under E2.
            EXPECT_GE ((int) notes[i]["midiNote"], c.lowestNote) << notes[i]["note"].toString() << " at " << (double) notes[i]["startSeconds"];
        }
        for (int i = 0; i < json["suggestions"].size(); ++i)
        {
            if (json["suggestions"][i]["id"] == "lowHz")
            {
                // With A2 lowest, 110 * 0.7071 = 77.8 rounds to 78, so 77 is the least accepted;
                // with E2 it is 57. A low cut based on 50 Hz hum would be about 35 and fail.
                EXPECT_GE (json["suggestions"][i]["value"].toString().getDoubleValue(), std::round (noteHz (c.lowestNote, 0.0) * 0.7071) - 1.0);
            }
        }
    }
}

TEST (AnalyzeCommand, ErrorsLikeTheOtherCommandsAndNothingWritten)
{
    const clitest::ScratchFolder scratch;
    const auto& dir = scratch.dir;
    const auto good = dir.getChildFile ("good.wav");
    // One second of steady tone: valid audio, so the cases that use it fail because of their other
    // arguments.
    clitest::writeFile (good, 1, 48000.0, 16, 48000, [] (int, int i) { return clitest::tone (110.0, 48000.0, i, 0.3f); });
    const auto text = dir.getChildFile ("notes.wav");
    ASSERT_TRUE (text.replaceWithText ("not audio at all"));
    const auto in = good.getFullPathName();
    const auto png = dir.getChildFile ("plot.png").getFullPathName();
    // A folder with a .png name passes the check on the extension and must be refused for being a
    // folder. It is also the third and last entry the count after the loop allows, beside good.wav
    // and notes.wav.
    const auto folder = dir.getChildFile ("shots.png");
    ASSERT_TRUE (folder.createDirectory());

    struct Case
    {
        juce::StringArray args;
        int exitCode;
        const char* expectedInMessage;
    };
    // Exit code 1 means a file or path could not be used, 2 that the command line itself is wrong.
    // com1 is refused because Windows reserves it as a device name, whatever the extension.
    const Case cases[] = {
        { { "analyze", dir.getChildFile ("missing.wav").getFullPathName() }, 1, "no such file" },
        { { "analyze", text.getFullPathName() }, 1, "not a WAV, AIFF or FLAC" },
        { { "analyze", in, "--reference", "500" }, 2, "out of range" },
        { { "analyze", in, "--png", dir.getChildFile ("none/plot.png").getFullPathName() }, 1, "folder does not exist" },
        { { "analyze", in, "--png", dir.getChildFile ("plot.jpg").getFullPathName() }, 1, "must be a .png file" },
        { { "analyze", in, "--png", folder.getFullPathName() }, 1, "it is a folder" },
        { { "analyze", in, "--save-preset", dir.getChildFile ("com1.velmora").getFullPathName() }, 1, "not a valid preset name" },
        { { "analyze", in, "--save-preset", dir.getChildFile ("a.xml").getFullPathName() }, 1, "must be a .velmora file" },
        { { "analyze", in, "--png", in }, 1, "must be a .png" },
        { { "analyze" }, 2, "expected one or more input files" },
        { { "analyze", in, in, "--png", png }, 2, "--png and --save-preset take one input file" },
        { { "analyze", in, "--wat" }, 2, "unknown option --wat" },
        { { "analyze", in, "--png" }, 2, "--png needs a value" },
        { { "analyze", in, "--make-example", png }, 2, "--make-example takes no input file" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto r = runCli (c.args);
        EXPECT_EQ (r.exitCode, c.exitCode);
        // Only the first line is searched, so the message must come before any usage text.
        EXPECT_NE (r.err.substr (0, r.err.find ('\n')).find (c.expectedInMessage), std::string::npos) << r.err;
        // A failed file gives exactly one line, while a usage error adds the command's usage.
        if (c.exitCode == 1)
            EXPECT_EQ (std::count (r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        else
            EXPECT_NE (r.err.find ("Usage: velmora analyze"), std::string::npos) << r.err;
        EXPECT_TRUE (r.out.empty());
    }
    // Nothing was written beside the inputs.
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3);

    // A take without notes or quiet: no suggestion, each with its reason; help is there.
    auto r = runCli ({ "analyze", in });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    EXPECT_NE (r.out.find ("no threshold:"), std::string::npos) << r.out;
    // A take shorter than one window of the floor's measurement still gets its report.
    const auto blip = dir.getChildFile ("blip.wav");
    // 480 samples at 48 kHz are 10 ms.
    clitest::writeFile (blip, 2, 48000.0, 24, 480, [] (int, int i) { return clitest::tone (1000.0, 48000.0, i, 0.5f); });
    r = runCli ({ "analyze", blip.getFullPathName(), "--json" });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    const auto json = parseJson (r.out);
    // A void value is what JSON null, or a property that is absent, reads as: the floor is not
    // known, rather than reported as some very low number.
    EXPECT_TRUE (json["noise"]["floorDbfs"].isVoid());
    EXPECT_EQ (json["tuning"]["notes"].size(), 0);
    EXPECT_EQ (json["notSuggested"].size(), 2);
    // The tone peaks at 0.5, and 20 * log10 (0.5) = -6.02 dB.
    EXPECT_NEAR ((double) json["level"]["samplePeakDbfs"], -6.02, 0.01);

    r = runCli ({ "analyze", "--help" });
    EXPECT_EQ (r.exitCode, 0);
    EXPECT_NE (r.out.find ("Usage: velmora analyze"), std::string::npos);
}
// A stop asked for in the last pass (the take run through the suggested settings) leaves no
// report: a suggestion from a partial peak would be written into the preset as if it were whole.
TEST (AnalyzeCommand, AStopInTheLastPassGivesNoReport)
{
    const clitest::ScratchFolder scratch;
    const auto file = scratch.dir.getChildFile ("take.wav");
    TakeRecipe recipe;
    recipe.seconds = 6.0;
    recipe.noiseDbfs = -70.0;
    // The notes sound from 0.5 to 2.5 s and from 3.0 to 5.5 s of the six seconds, so there is both
    // playing and quiet to derive suggestions from.
    recipe.notes = { { 0.5, 2.0, noteHz (40, 0.0), 0.5 }, { 3.0, 2.5, noteHz (45, 0.0), 0.5 } };
    juce::String error;
    ASSERT_TRUE (writeSyntheticTake (recipe, file, error)) << error;

    // Analyses the take once and returns whether that succeeded, with the number of suggestions.
    // Reader, report and counters are new on each call, so the stopped run takes nothing over from
    // the whole one.
    const auto analyse = [&] (bool stopInLastPass)
    {
        const auto reader = velmora::cli::openAudioFile (file, error);
        EXPECT_NE (reader, nullptr) << error;
        TakeReport report;
        bool tuningDone = false;
        // Counts only while a stop is wanted and the tuning pass has reached the take's end,
        // because && skips the increment otherwise. The first two asks answer no and the third
        // yes, which puts the stop inside the last pass and not at its start.
        int asksSince = 0;
        const auto total = reader->lengthInSamples;
        const bool ok = analyseTake (
            *reader, 440.0, report, error, [&] (juce::int64 done) { tuningDone = done >= total; },
            // The first ask after the tuning pass is its own last check; the next ones are the last pass's.
            [&] { return stopInLastPass && tuningDone && ++asksSince > 2; });
        return std::make_pair (ok, report.suggestions.size());
    };
    // The run without a stop comes first: it shows that this take gives a report, so the failure
    // of the second run is due to the stop.
    const auto whole = analyse (false);
    ASSERT_TRUE (whole.first) << error;
    ASSERT_GT (whole.second, 0u); // the last pass runs only when there is something to suggest
    EXPECT_FALSE (analyse (true).first);
}
} // namespace

