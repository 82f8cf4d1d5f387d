/*
 * These tests run the command line's analyze and process on takes made on the spot and check that
 * the report and the written audio are true to the samples. Most follow one path: generate a file
 * in the scratch folder, run the tool, then search its text, parse its JSON or read its output
 * back sample by sample. Two runs of one take, or of copies derived from it, are often compared,
 * so that a difference can come only from the change under test. The plot test stands apart: it
 * calls the legend and tick functions directly and measures how far their colours differ.
 */
#include "CliTestSupport.h"
#include "analysis/SyntheticTake.h"
#include "analysis/TuningPlot.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <locale>

namespace
{
using clitest::runCli;

juce::var parse (const std::string& text)
{
    // A text that does not parse records a failure but does not stop the test, so the caller goes
    // on with whatever v holds and its own checks are likely to fail too.
    juce::var v;
    EXPECT_TRUE (juce::JSON::parse (juce::String::fromUTF8 (text.c_str()), v).wasOk()) << text;
    return v;
}

// Whether python3's json module, which refuses control characters in strings and anything else
// RFC 8259 does not allow, reads every line (JSON Lines) or the whole text (one document).
bool strictJsonReads (const juce::File& file, bool lines)
{
    // The file is opened as bytes and decoded explicitly, so ill-formed UTF-8 raises an exception
    // just as bad JSON does, and python's own locale has no say.
    const auto script = lines ? "import json,sys\nfor l in open(sys.argv[1],'rb'):\n json.loads(l.decode('utf-8'))\n"
                              : "import json,sys\njson.loads(open(sys.argv[1],'rb').read().decode('utf-8'))\n";
    // The script stands in double quotes for the shell and the path in single quotes, so the path
    // must not contain a single quote.
    const auto command = "python3 -c \"" + juce::String (script).replace ("\"", "\\\"") + "\" '" + file.getFullPathName() + "'";
    // An uncaught python exception gives a non-zero status. So does a machine without python3,
    // which therefore fails the callers instead of passing them unchecked.
    return std::system (command.toRawUTF8()) == 0;
}

class TakeTruth : public clitest::InScratchFolder
{
};

// With every stage neutral, fixed-point output is the input bit for bit.
TEST_F (TakeTruth, ANeutralPassIsBitIdenticalInEveryIntegerFormat)
{
    struct Case
    {
        const char* ext;
        int bits;
    };
    for (const auto& c : { Case { "wav", 16 }, Case { "wav", 24 }, Case { "aiff", 16 }, Case { "aiff", 24 }, Case { "flac", 16 },
                           Case { "wav", 8 } })
    {
        SCOPED_TRACE (juce::String (c.ext) + " " + juce::String (c.bits));
        const auto in = dir.getChildFile (juce::String ("in.") + c.ext), out = dir.getChildFile (juce::String ("out.") + c.ext);
        // The fixed seed gives the same noise on each run, so a failure can be repeated. The first
        // four frames alternate -1.0 and 0.99999 because signed fixed point reaches -1.0 exactly
        // but stops just short of +1.0.
        juce::Random random (7);
        // Loud noise over the whole range, full scale included.
        clitest::writeFile (in, 2, 48000.0, c.bits, 48000, [&] (int, int i) { return i < 4 ? (i % 2 == 0 ? -1.0f : 0.99999f) : random.nextFloat() * 2.0f - 1.0f; });

        // Three of the cases are WAV and share the names in.wav and out.wav, so later ones need
        // --overwrite.
        const auto r = runCli ({ "process", in.getFullPathName(), out.getFullPathName(), "--set", "gateOn=off", "--set", "eqOn=off", "--overwrite" });
        ASSERT_EQ (r.exitCode, 0) << r.err;
        // The output is compared with the input file as read back, not with the generated floats:
        // rounding to the bit depth already happened when the input was written and must not count
        // as a difference.
        const auto a = clitest::readWholeFile (in), b = clitest::readWholeFile (out);
        ASSERT_TRUE (a != nullptr && b != nullptr);
        // Differences are counted first and checked once, so a broken pass gives one number
        // instead of up to 96000 messages. Exact comparison of floats is right here, because equal
        // integers at the same depth decode to equal floats.
        int differing = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < a->samples.getNumSamples(); ++i)
                differing += a->samples.getSample (ch, i) != b->samples.getSample (ch, i) ? 1 : 0;
        EXPECT_EQ (differing, 0);
    }
}

// Fixed-point output beyond full scale is counted, with its peak and the way out.
TEST_F (TakeTruth, ClippedIntegerOutputIsCountedAndNamed)
{
    const auto in = dir.getChildFile ("in.wav"), out = dir.getChildFile ("out.wav");
    clitest::writeFile (in, 1, 48000.0, 24, 48000, [] (int, int i) { return clitest::tone (1000.0, 48000.0, i, 0.5f); });

    // A peak of 0.5 is -6.02 dBFS, so 24 dB more gives about +17.98 dBFS before the EQ, which
    // stays on here. The text searched for below stops at the decimal point and leaves the
    // decimals free.
    auto r = runCli ({ "process", in.getFullPathName(), out.getFullPathName(), "--set", "gateOn=off", "--set", "output=24" });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    EXPECT_NE (r.err.find ("beyond full scale (peak +18."), std::string::npos) << r.err; // +24 dB on -6 dBFS, and the EQ
    EXPECT_NE (r.err.find ("--float"), std::string::npos) << r.err;
    // The number is read from the text right after the file name. If the warning is missing, the
    // remainder is empty and reads as 0, which fails the lower bound.
    const auto count = juce::String (r.err).fromFirstOccurrenceOf ("warning: in.wav: ", false, false).getLargeIntValue();
    // The gain turns 0.5 into a sine of about 7.9, which is beyond 1.0 for more than nine tenths
    // of its cycle. That puts the count above 40000, yet below 48000, since samples near the zero
    // crossings still fit.
    EXPECT_GT (count, 40000);
    EXPECT_LT (count, 48000);

    // Float output keeps them: no warning.
    r = runCli ({ "process", in.getFullPathName(), out.getFullPathName(), "--set", "gateOn=off", "--set", "output=24", "--float", "--overwrite" });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    EXPECT_TRUE (r.err.empty()) << r.err;
}

// Samples that are not numbers are counted and placed, never taken for silence or a level.
TEST_F (TakeTruth, NonFiniteSamplesAreCountedAndPlaced)
{
    const auto nanTake = dir.getChildFile ("nan.wav"), someNan = dir.getChildFile ("some.wav");
    // Infinity on even frames and NaN on odd ones leave not one finite sample, so the count must
    // equal the length, and no level or silence can be derived. The files are 32-bit because fixed
    // point cannot hold such values.
    clitest::writeFile (nanTake, 1, 48000.0, 32, 48000, [] (int, int i) { return i % 2 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity(); });
    clitest::writeFile (someNan, 2, 48000.0, 32, 48000, [] (int ch, int i)
                        { return ch == 1 && (i == 24000 || i == 30000) ? std::numeric_limits<float>::quiet_NaN() : clitest::tone (220.0, 48000.0, i, 0.5f); });

    auto r = runCli ({ "analyze", nanTake.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    EXPECT_NE (r.out.find ("48000 samples are NaN or infinity, the first at 0:00.00 on channel 1"), std::string::npos) << r.out;
    // The trailing spaces match the padded row label, so other mentions of digital silence would
    // not trip this check.
    EXPECT_EQ (r.out.find ("digital silence     "), std::string::npos) << r.out;

    const auto out = dir.getChildFile ("out.wav");
    r = runCli ({ "process", someNan.getFullPathName(), out.getFullPathName(), "--set", "gateOn=off" });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    // -6.02 dBFS is the 0.5 tone alone: the two NaN samples neither raise the peak nor wipe it
    // out.
    EXPECT_NE (r.out.find ("input peak:            -6.02 dBFS"), std::string::npos) << r.out;
    EXPECT_NE (r.err.find ("holds 2 samples that are not numbers (NaN or infinity), the first at 0:00.50 on channel 2"), std::string::npos) << r.err;

    r = runCli ({ "analyze", someNan.getFullPathName(), "--json" });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    const auto json = parse (r.out);
    EXPECT_EQ ((int) json["level"]["nonFiniteSamples"], 2);
    // Frame 24000 at 48000 Hz is 0.5 s; the later one at frame 30000 must not replace it.
    EXPECT_NEAR ((double) json["level"]["firstNonFiniteSeconds"], 0.5, 1e-4);
    EXPECT_NEAR ((double) json["level"]["samplePeakDbfs"], -6.02, 0.01);
}

// A floating-point take over full scale is not clipped; it will be once in fixed point.
TEST_F (TakeTruth, FloatOversAreNotClipping)
{
    const auto take = dir.getChildFile ("hot.wav");
    // 1.4125 is 3.0 dB over full scale. The sine keeps its round tops, so there are no flattened
    // runs to find, although about half of each cycle lies beyond 1.0: some 24000 samples, well
    // over the 10000 asked for below.
    clitest::writeFile (take, 1, 48000.0, 32, 48000, [] (int, int i) { return clitest::tone (110.0, 48000.0, i, 1.4125f); });
    auto r = runCli ({ "analyze", take.getFullPathName(), "--json" });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    const auto level = parse (r.out)["level"];
    EXPECT_EQ ((int) level["clippedRuns"], 0);
    EXPECT_GT ((int) level["overFullScaleSamples"], 10000);
    EXPECT_NEAR ((double) level["overFullScalePeakDbfs"], 3.0, 0.01);

    r = runCli ({ "analyze", take.getFullPathName() });
    EXPECT_NE (r.out.find ("clipping            none"), std::string::npos) << r.out;
    EXPECT_NE (r.out.find ("will clip when it is converted to fixed point"), std::string::npos) << r.out;
}

// An offset is reported and kept out of the floor; the channel that carries the DI is the one read.
TEST_F (TakeTruth, OffsetsAndSilentChannelsDoNotMisleadTheReport)
{
    using namespace velmora::analysis;
    TakeRecipe recipe;
    recipe.seconds = 8.0;
    recipe.noiseDbfs = -65.0;
    // Hum at -120 with no harmonics lies far below the noise at -65, so the noise alone decides
    // the floor measured below.
    recipe.humDbfs = -120.0;
    recipe.humHarmonicsDb = {};
    for (int i = 0; i < 4; ++i)
        recipe.notes.push_back ({ 0.4 + 1.9 * i, 1.3, 110.0, 0.3 });
    const auto mono = dir.getChildFile ("mono.wav");
    juce::String error;
    ASSERT_TRUE (writeSyntheticTake (recipe, mono, error)) << error;
    const auto source = clitest::readWholeFile (mono);
    ASSERT_NE (source, nullptr);
    const auto& samples = source->samples;

    // Both files are built from the decoded samples of the mono take, so their reports can be held
    // to its figures. An offset of 0.005 is about -46 dBFS, some 19 dB above the noise; if it
    // leaked into the floor, the 0.3 dB tolerance would show it at once.
    const auto offset = dir.getChildFile ("offset.wav"), second = dir.getChildFile ("second.wav");
    clitest::writeFile (offset, 1, 48000.0, 24, samples.getNumSamples(), [&] (int, int i) { return samples.getSample (0, i) + 0.005f; });
    clitest::writeFile (second, 2, 48000.0, 24, samples.getNumSamples(), [&] (int ch, int i) { return ch == 1 ? samples.getSample (0, i) : 0.0f; });

    auto r = runCli ({ "analyze", mono.getFullPathName(), "--json" });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    const auto reference = parse (r.out);
    // The floor is first checked against the recipe within 1 dB, then serves as the reference for
    // the tighter comparisons.
    const double floor = reference["noise"]["floorDbfs"];
    EXPECT_NEAR (floor, -65.0, 1.0);
    ASSERT_EQ (reference["tuning"]["notes"].size(), 4);

    r = runCli ({ "analyze", offset.getFullPathName(), "--json" });
    auto json = parse (r.out);
    EXPECT_NEAR ((double) json["noise"]["floorDbfs"], floor, 0.3);
    EXPECT_NEAR ((double) json["channelUse"]["channels"][0]["dcOffset"], 0.005, 1e-4);
    r = runCli ({ "analyze", offset.getFullPathName() });
    EXPECT_NE (r.out.find ("DC offset           +0.005"), std::string::npos) << r.out;

    r = runCli ({ "analyze", second.getFullPathName(), "--json" });
    json = parse (r.out);
    EXPECT_NEAR ((double) json["noise"]["floorDbfs"], floor, 0.3);
    EXPECT_EQ (json["tuning"]["notes"].size(), 4);
    // Channels are numbered from 1 here, while the channels array is indexed from 0, so 2 means
    // the file's second channel.
    EXPECT_EQ ((int) json["channelUse"]["tunedChannel"], 2);
    r = runCli ({ "analyze", second.getFullPathName() });
    EXPECT_NE (r.out.find ("the instrument is on channel 2; channel 1 is silent"), std::string::npos) << r.out;
}

// The report is strict JSON whatever the file is called and whatever the locale, with its path.
TEST_F (TakeTruth, JsonIsStrictAndKeepsThePath)
{
#if JUCE_WINDOWS
    GTEST_SKIP() << "Windows names files in UTF-16: a name that is not UTF-8 cannot be made there";
#endif
    const auto named = dir.getChildFile (juce::String ("bell\a") + "take.wav");
    clitest::writeFile (named, 1, 48000.0, 16, 4800, [] (int, int i) { return clitest::tone (110.0, 48000.0, i, 0.3f); });
    // A name that is not UTF-8 (Latin-1 "é"), made with the bytes themselves.
    const std::string latin1 = dir.getFullPathName().toStdString() + "/caf\xE9.wav";
    {
        // The inner block closes the stream, so the copy is complete on disk before the tool opens
        // it.
        std::ofstream copy (latin1, std::ios::binary);
        juce::MemoryBlock data;
        ASSERT_TRUE (named.loadFileAsData (data));
        copy.write (static_cast<const char*> (data.getData()), (std::streamsize) data.getSize());
    }

    // A locale whose decimal point is a comma must not reach the numbers.
    struct Comma : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
    };
    // The new locale owns the facet and frees it, so there is no delete. Streams created while it
    // is global would print 0.5 as 0,5, which breaks a JSON number.
    const auto previous = std::locale::global (std::locale (std::locale::classic(), new Comma));

    auto r = runCli ({ "analyze", named.getFullPathName(), "--json" });
    const auto single = dir.getChildFile ("single.json");
    ASSERT_TRUE (single.replaceWithText (juce::String::fromUTF8 (r.out.c_str())));
    // Two inputs give one JSON value per line, in the order of the arguments, where the single
    // input above gave one document.
    r = runCli ({ "analyze", named.getFullPathName(), juce::String::fromUTF8 (latin1.c_str()), "--json" });
    // The old locale comes back once both reports are made, so the comma does not reach later
    // tests.
    std::locale::global (previous);
    EXPECT_EQ (r.exitCode, 0) << r.err;
    const auto lines = dir.getChildFile ("lines.jsonl");
    {
        // The output is written byte for byte, so the strict decoder sees what the tool printed; a
        // detour through juce::String might alter ill-formed bytes.
        std::ofstream file (lines.getFullPathName().toStdString(), std::ios::binary);
        file << r.out;
    }
    EXPECT_TRUE (strictJsonReads (single, false));
    EXPECT_TRUE (strictJsonReads (lines, true));

    juce::StringArray rows;
    rows.addLines (juce::String::fromUTF8 (r.out.c_str()));
    rows.removeEmptyStrings();
    ASSERT_EQ (rows.size(), 2);
    const auto first = parse (rows[0].toStdString()), second = parse (rows[1].toStdString());
    EXPECT_EQ (first["path"].toString(), named.getFullPathName());
    // Parsing turns the escape back into the control character, so only the raw line can show that
    // it was escaped.
    EXPECT_NE (rows[0].indexOf ("\\u0007"), -1);
    // A path that is valid UTF-8 carries no pathHex, and a missing property reads as void.
    EXPECT_TRUE (first["pathHex"].isVoid());
    // The path's bytes as given, from the hexadecimal copy.
    juce::MemoryBlock bytes;
    bytes.loadFromHexString (second["pathHex"].toString());
    EXPECT_EQ (std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()), latin1);
    EXPECT_EQ ((int) second["frames"], 4800);
}

// The plot: a legend entry for every note with its octave, colours that stay apart, ticks that read apart.
TEST (TuningPlot, LegendPerNoteDistinctMarksAndTicks)
{
    using namespace velmora::analysis;
    TuningReport tuning;
    // 40 and 64 are both an E, two octaves apart. They would look alike if the label or the colour
    // went by note name alone.
    tuning.groups = { { 40, 3, -35.0, {} }, { 45, 1, 2.0, {} }, { 64, 3, 38.0, {} } };
    const auto legend = legendEntries (tuning);
    ASSERT_EQ (legend.size(), 3u);
    EXPECT_EQ (legend[0].label, "E2  3 notes, -35.0 cents");
    EXPECT_EQ (legend[2].label, "E4  3 notes, +38.0 cents");
    EXPECT_NE (legend[0].colour, legend[2].colour);

    // Twenty notes: every colour and shape pair differs, and the colours stay a clear step apart
    // (CIELAB distance) also as seen with deuteranopia, protanopia and tritanopia.
    tuning.groups.clear();
    for (int n = 0; n < 20; ++n)
        tuning.groups.push_back ({ 40 + n, 1, 0.0, {} });
    const auto many = legendEntries (tuning);
    for (size_t a = 0; a < many.size(); ++a)
        for (size_t b = a + 1; b < many.size(); ++b)
            EXPECT_FALSE (many[a].colour == many[b].colour && many[a].shape == many[b].shape) << a << " " << b;

    using Matrix = std::array<std::array<double, 3>, 3>;
    // Each matrix acts on linear red, green and blue. Its rows sum to 1 within rounding, so greys
    // and white stay as they are and only hues shift.
    const Matrix normal { { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } } };
    const Matrix deuteranopia { { { 0.367322, 0.860646, -0.227968 }, { 0.280085, 0.672501, 0.047413 }, { -0.011820, 0.042940, 0.968881 } } };
    const Matrix protanopia { { { 0.152286, 1.052583, -0.204868 }, { 0.114503, 0.786281, 0.099216 }, { -0.003882, -0.048116, 1.051998 } } };
    const Matrix tritanopia { { { 1.255528, -0.076749, -0.178779 }, { -0.078411, 0.930809, 0.147602 }, { 0.004733, 0.691367, 0.303900 } } };
    const auto lab = [] (juce::Colour c, const Matrix& vision)
    {
        // The sRGB curve must be undone before the matrix is applied, since the mixing holds for
        // linear light only.
        const auto linear = [] (float v) { return v <= 0.04045 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4); };
        const double in[3] = { linear (c.getFloatRed()), linear (c.getFloatGreen()), linear (c.getFloatBlue()) };
        // Negative coefficients can push a mix out of range: pure red under deuteranopia gives
        // -0.0118 in the third row. The clamp brings it back to what a screen can show.
        double l[3];
        for (int i = 0; i < 3; ++i)
            l[i] = std::clamp (vision[(size_t) i][0] * in[0] + vision[(size_t) i][1] * in[1] + vision[(size_t) i][2] * in[2], 0.0, 1.0);
        const auto f = [] (double t) { return t > 0.008856 ? std::cbrt (t) : 7.787 * t + 16.0 / 116.0; };
        // Dividing by 0.95047 and 1.08883 scales x and z to the D65 white point, so white gives
        // about 1 for all three and comes out near L 100 with a and b at 0.
        const double x = (0.4124 * l[0] + 0.3576 * l[1] + 0.1805 * l[2]) / 0.95047, y = 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2],
                     z = (0.0193 * l[0] + 0.1192 * l[1] + 0.9505 * l[2]) / 1.08883;
        return std::array<double, 3> { 116 * f (y) - 16, 500 * (f (x) - f (y)), 200 * (f (y) - f (z)) };
    };
    // The first markColours entries are taken to hold one palette colour each. The twenty notes
    // above must therefore be at least markColours, or the index runs past the end of the legend.
    for (const auto* vision : { &normal, &deuteranopia, &protanopia, &tritanopia })
        for (int a = 0; a < markColours; ++a)
            for (int b = a + 1; b < markColours; ++b)
            {
                const auto p = lab (many[(size_t) a].colour, *vision), q = lab (many[(size_t) b].colour, *vision);
                EXPECT_GT (std::hypot (p[0] - q[0], p[1] - q[1], p[2] - q[2]), 12.0) << a << " " << b;
            }

    // The range runs from an empty take to an hour. Short ones test the label's precision: with
    // two decimals, ticks at 0.002 and 0.004 s would both read 0.00.
    for (double duration : { 0.0, 0.004, 0.3, 7.0, 95.0, 3600.0 })
    {
        SCOPED_TRACE (duration);
        const auto ticks = timeTicks (duration);
        EXPECT_GE (ticks.size(), 3u);
        for (size_t i = 1; i < ticks.size(); ++i)
            EXPECT_NE (ticks[i].second, ticks[i - 1].second);
    }
}
} // namespace

namespace
{
// The settings analyze suggests for a take never make it clip: a low cut under a square-ish bass
// note near full scale raises its peaks, so an output level comes with it.
TEST (TakeTruthSuggestions, SuggestedSettingsDoNotMakeATakeClip)
{
    const clitest::ScratchFolder scratch;
    const auto take = scratch.dir.getChildFile ("bass.wav"), out = scratch.dir.getChildFile ("out.wav");
    const double rate = 48000.0;
    juce::Random random (3);
    clitest::writeFile (take, 1, rate, 24, (int) (8 * rate), [&] (int, int i)
    {
        // Each note is a 41.2 Hz sine tripled and clamped, so it is flat for about 78% of its
        // cycle, and it starts at 0.98, only 0.2 dB below full scale. A low cut tilts those flat
        // tops, which lifts the peaks past that small margin. The noise between notes stays within
        // 0.0003, about -70 dBFS.
        const double t = i / rate;
        float v = (random.nextFloat() - 0.5f) * 0.0006f;
        for (int k = 0; k < 4; ++k)
        {
            const double start = 0.4 + 1.9 * k;
            if (t >= start && t < start + 1.3)
                v += (float) (0.98 * std::exp (-(t - start)) * std::clamp (3.0 * std::sin (2.0 * juce::MathConstants<double>::pi * 41.2 * (t - start)), -1.0, 1.0));
        }
        return std::clamp (v, -1.0f, 0.9999f);
    });

    auto r = runCli ({ "analyze", take.getFullPathName(), "--json" });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    const auto json = parse (r.out);
    juce::StringArray args { "process", take.getFullPathName(), out.getFullPathName() };
    // Each suggestion becomes a --set id=value pair, as a user would type it. All go into one run,
    // because the low cut and the output level only work out together.
    for (int i = 0; i < json["suggestions"].size(); ++i)
        args.addArray (juce::StringArray { "--set", json["suggestions"][i]["id"].toString() + "=" + json["suggestions"][i]["value"].toString() });
    SCOPED_TRACE (args.joinIntoString (" "));
    r = runCli (args);
    ASSERT_EQ (r.exitCode, 0) << r.err;
    EXPECT_EQ (r.err.find ("beyond full scale"), std::string::npos) << r.err;
    const auto written = clitest::readWholeFile (out);
    ASSERT_NE (written, nullptr);
    // The file is checked as well as the warning: fixed-point output that was clipped would peak
    // at about 1.0, so staying under 0.999 shows the level really came down.
    EXPECT_LT (written->samples.getMagnitude (0, 0, written->samples.getNumSamples()), 0.999f);
}
} // namespace
