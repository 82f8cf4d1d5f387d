#include "CliTestSupport.h"
#include "Interruption.h"
#include "LabCommands.h"
#include "SampledNotes.h"
#include "TunerHarness.h"

#include <csignal>

namespace
{
clitest::Result runLab (const juce::StringArray& args)
{
    std::ostringstream out, err;
    velmora::cli::Console console { out, err, false };
    const int code = velmora::lab::run (args, console);
    return { code, out.str(), err.str() };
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
        // The next string is always named, within 50 cents by 0.4 s.
        EXPECT_GE (c.changesNamedBy04, 0.99 * c.changesNamed);
        EXPECT_EQ (c.changesNeverNamed, 0);
    }

    // Every steady note locks (within 3 cents and holding); how soon, and how still its readings
    // stand, are held where the detector has them now: it reads a note once a whole window has
    // filled past the pluck, so these guard against regressions rather than state how fast a
    // tuner could be.
    const auto& all = result.total;
    EXPECT_EQ (all.notesNeverLocked, 0);
    EXPECT_LE (velmora::tunerbench::medianOf (all.lockTimes), 0.35) << "median lock time, s";
    EXPECT_LE (velmora::tunerbench::percentileOf (all.lockTimes, 0.9), 0.45) << "90th percentile lock time, s";
    EXPECT_LE (velmora::tunerbench::percentileOf (all.jitter, 0.95), 0.5) << "95th percentile reading noise, cents";
}

// The quick part of the accuracy harness: the tuner's own synthetic material (plucked guitar and
// bass over silence, mains hum, buzz and noise, note ends, string changes, chords, bright stiff low
// strings with a weak fundamental) scored against its truth.
TEST (TunerHarness, QuickMaterialMeetsTheAccuracyFloor)
{
    clitest::ScratchFolder folder;
    auto r = runLab ({ "make-material", folder.dir.getFullPathName(), "--quick" });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    ASSERT_TRUE (folder.dir.getChildFile ("truth.csv").existsAsFile());

    velmora::tunerbench::HarnessResult result;
    juce::String error;
    ASSERT_TRUE (velmora::tunerbench::runHarness (folder.dir.getChildFile ("truth.csv"), 440.0, result, error)) << error;
    SCOPED_TRACE (velmora::tunerbench::formatHarnessTable (result));
    ASSERT_EQ (result.conditions.size(), 15u);
    expectAccuracyFloors (result, false);

    // A truth file that names a missing file is an error, not an empty table.
    const auto truth = folder.dir.getChildFile ("broken.csv");
    ASSERT_TRUE (truth.replaceWithText ("file,condition,start_s,end_s,hz\nmissing.wav,clean,1,2,110\n"));
    r = runLab ({ "score", truth.getFullPathName() });
    EXPECT_EQ (r.exitCode, 1);
    EXPECT_NE (r.err.find ("missing.wav"), std::string::npos) << r.err;

    // SIGTERM stops both long runs at the next take or block, with 128 + the signal's number.
    velmora::cli::requestInterrupt (SIGTERM);
    r = runLab ({ "score", folder.dir.getChildFile ("truth.csv").getFullPathName() });
    EXPECT_EQ (r.exitCode, 143) << r.err;
    const clitest::ScratchFolder stopped;
    r = runLab ({ "make-material", stopped.dir.getFullPathName(), "--quick" });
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
    auto r = runLab ({ "make-material", folder.dir.getFullPathName(), "--quick", "--recorded" });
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
