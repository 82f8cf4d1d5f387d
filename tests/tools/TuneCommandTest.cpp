#include "CliTestSupport.h"
#include "Interruption.h"
#include "SampledNotes.h"
#include "TunerHarness.h"

#include <csignal>

namespace
{
using clitest::runCli;

juce::StringArray lines (const std::string& text)
{
    juce::StringArray result;
    result.addLines (juce::String (text));
    result.removeEmptyStrings();
    return result;
}

TEST (TuneCommand, ReadsARecordedNoteInAudioTime)
{
    juce::TemporaryFile wav (".wav");
    // 2 s of silence, then 2 s of A2 (110 Hz) 10 cents sharp, at 44.1 kHz.
    const double rate = 44100.0;
    const double sharp = 110.0 * std::pow (2.0, 10.0 / 1200.0);
    clitest::writeFile (wav.getFile(), 1, rate, 24, (int) (4 * rate),
                        [&] (int, int i) { return i < 2 * rate ? 0.0f : clitest::tone (sharp, rate, i, 0.4f); });

    const auto r = runCli ({ "tune", wav.getFile().getFullPathName(), "--csv" });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    const auto rows = lines (r.out);
    ASSERT_GT (rows.size(), 10);
    EXPECT_EQ (rows[0], "time_s,frequency_hz,confidence,status,note,cents");

    // One reading per hop of 1024 capture samples (44100 / 3 Hz), the first once 4096 arrived.
    const double hopSeconds = 1024.0 / (rate / 3.0);
    juce::StringArray first, last;
    first.addTokens (rows[1], ",", "");
    last.addTokens (rows[rows.size() - 1], ",", "");
    EXPECT_NEAR (first[0].getDoubleValue(), 4096.0 / (rate / 3.0), 512.0 / rate + 1e-6);
    EXPECT_EQ (rows.size() - 1, (int) ((4.0 - 4096.0 / (rate / 3.0)) / hopSeconds) + 1);

    // Silence first: READY; at the end the note with its deviation.
    EXPECT_EQ (first[3], "READY");
    EXPECT_EQ (last[3], "TRACKING");
    EXPECT_EQ (last[4], "A2");
    EXPECT_NEAR (last[1].getDoubleValue(), sharp, 0.05);
    // Cents as a plain number; a reading without a note leaves note and cents empty.
    EXPECT_NEAR (last[5].getDoubleValue(), 10.0, 0.15) << last[5];
    EXPECT_TRUE (last[5].containsOnly ("-0123456789.")) << last[5];
    EXPECT_EQ (first[4], "");
    EXPECT_EQ (first[5], "");

    // The same file gives the same readings every time, whatever the machine is doing.
    EXPECT_EQ (runCli ({ "tune", wav.getFile().getFullPathName(), "--csv" }).out, r.out);
}

TEST (TuneCommand, ReferenceShiftsTheCentsAndIsValidated)
{
    juce::TemporaryFile wav (".wav");
    clitest::writeFile (wav.getFile(), 2, 48000.0, 16, 48000, [] (int, int i) { return clitest::tone (440.0, 48000.0, i, 0.5f); });

    auto r = runCli ({ "tune", wav.getFile().getFullPathName(), "--csv", "--reference", "432" });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    const auto rows = lines (r.out);
    juce::StringArray last;
    last.addTokens (rows[rows.size() - 1], ",", "");
    EXPECT_EQ (last[4], "A4");
    EXPECT_NEAR (last[5].getDoubleValue(), 31.8, 0.3) << last[5];

    r = runCli ({ "tune", wav.getFile().getFullPathName(), "--reference", "500" });
    EXPECT_EQ (r.exitCode, velmora::cli::exitUsage);
    EXPECT_NE (r.err.find ("out of range"), std::string::npos);

    r = runCli ({ "tune", wav.getFile().getFullPathName() });
    ASSERT_EQ (r.exitCode, 0);
    EXPECT_NE (r.out.find ("TRACKING"), std::string::npos);
    EXPECT_NE (r.out.find ("freq (Hz)"), std::string::npos);
}
} // namespace

namespace
{
// The floors every quick set must meet, per condition: no octave or twelfth errors; every steady,
// unambiguous note read within 1 cent (its median reading) and none without a reading; string
// changes shown within 3 cents by 0.4 s, never missed; quiet notes under hum, and notes over hum
// and buzz, within 3 cents; interference, chords and the floor never read as notes.
void expectAccuracyFloors (const velmora::tunerbench::HarnessResult& result, bool recorded)
{
    for (const auto& c : result.conditions)
    {
        SCOPED_TRACE (c.condition);
        EXPECT_EQ (c.octaveErrors, 0);
        EXPECT_EQ (c.otherErrors, 0);
        EXPECT_EQ (c.notesUnread, 0);
        EXPECT_EQ (c.notesWithin1, c.notes - c.notesUnread - c.notesWandering - c.notesFaded) << "notes whose median reading is off by over 1 cent";
        EXPECT_LE (c.lateTracking, 0.02 * c.lateTicks) << "interference or the floor shown as a note 0.5 s after a note";
        EXPECT_EQ (c.stillTrackingAfter1s, 0);
        EXPECT_GE (c.changesShownBy04, 0.95 * c.changes);
        EXPECT_EQ (c.changesNeverShown, 0);
        EXPECT_EQ (c.chordBelowLowest, 0) << "a chord read below its lowest string";
        EXPECT_GE (c.within3, 0.9 * (c.readings - c.noPitch));
        // Synthetic strings hold their pitch from the attack on, so nearly every reading is within
        // 1 cent; a sampled note's own pitch moves by a few cents after its attack.
        if (! recorded && (c.condition == "clean" || c.condition == "hum50" || c.condition == "hum60" || c.condition.rfind ("change", 0) == 0))
        {
            EXPECT_GE (c.within1, 0.985 * (c.readings - c.noPitch));
        }
        if (c.condition == "alone" || c.condition == "chord")
        {
            EXPECT_EQ (c.afterTracking, 0);
        }
    }
}

// The quick part of the accuracy harness: the tuner's own synthetic material (plucked guitar and
// bass over silence, mains hum, buzz and noise, note ends, string changes, chords) scored against
// its truth.
TEST (TunerHarness, QuickMaterialMeetsTheAccuracyFloor)
{
    clitest::ScratchFolder folder;
    auto r = runCli ({ "tune", "--make-material", folder.dir.getFullPathName(), "--quick" });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    ASSERT_TRUE (folder.dir.getChildFile ("truth.csv").existsAsFile());

    velmora::tunerbench::HarnessResult result;
    juce::String error;
    ASSERT_TRUE (velmora::tunerbench::runHarness (folder.dir.getChildFile ("truth.csv"), 440.0, result, error)) << error;
    SCOPED_TRACE (velmora::tunerbench::formatHarnessTable (result));
    ASSERT_EQ (result.conditions.size(), 14u);
    expectAccuracyFloors (result, false);

    // A truth file that names a missing file is an error, not an empty table.
    const auto truth = folder.dir.getChildFile ("broken.csv");
    ASSERT_TRUE (truth.replaceWithText ("file,condition,start_s,end_s,hz\nmissing.wav,clean,1,2,110\n"));
    r = runCli ({ "tune", "--truth", truth.getFullPathName() });
    EXPECT_EQ (r.exitCode, 1);
    EXPECT_NE (r.err.find ("missing.wav"), std::string::npos) << r.err;

    // SIGTERM stops both long runs at the next take or block, with 128 + the signal's number.
    velmora::cli::requestInterrupt (SIGTERM);
    r = runCli ({ "tune", "--truth", folder.dir.getChildFile ("truth.csv").getFullPathName() });
    EXPECT_EQ (r.exitCode, 143) << r.err;
    const clitest::ScratchFolder stopped;
    r = runCli ({ "tune", "--make-material", stopped.dir.getFullPathName(), "--quick" });
    EXPECT_EQ (r.exitCode, 143) << r.err;
    EXPECT_FALSE (stopped.dir.getChildFile ("truth.csv").exists());
    velmora::cli::requestInterrupt (0);
}

// The quick recorded set: sampled guitars and basses of two independent sets (fluidsynth with
// TimGM6mb, timidity with freepats) in the situations synthetic strings missed, scored against
// each note's measured first partial.
TEST (TunerHarness, QuickRecordedMaterialMeetsTheAccuracyFloor)
{
#if JUCE_WINDOWS
    GTEST_SKIP() << "the sampled instruments are rendered by fluidsynth and timidity, which the Linux run uses";
#endif
    for (auto set : { velmora::tunerbench::SampleSet::timgm, velmora::tunerbench::SampleSet::freepats })
        if (! velmora::tunerbench::sampleSetAvailable (set))
            GTEST_SKIP() << velmora::tunerbench::sampleSetName (set) << " is not installed (scripts/install-deps.sh test installs it)";

    clitest::ScratchFolder folder;
    auto r = runCli ({ "tune", "--make-material", folder.dir.getFullPathName(), "--quick", "--recorded" });
    ASSERT_EQ (r.exitCode, 0) << r.err;

    velmora::tunerbench::HarnessResult result;
    juce::String error;
    ASSERT_TRUE (velmora::tunerbench::runHarness (folder.dir.getChildFile ("truth.csv"), 440.0, result, error)) << error;
    SCOPED_TRACE (velmora::tunerbench::formatHarnessTable (result));
    ASSERT_EQ (result.conditions.size(), 6u);
    EXPECT_GE (result.total.notes, 30);
    expectAccuracyFloors (result, true);
}
} // namespace
