// The preset manager's file operations, each failure with the reason the dialog shows and nothing
// changed by it.

#include "PresetTestSupport.h"
#include "processor/PresetManager.h"

using presettest::ScratchFolder;
using Reasons = velmora::PresetManager::Reasons;

namespace
{
// A failed ASSERT returns from this helper only; the calling test is marked as failed but runs on.
void writeFile (const juce::File& file, const juce::String& text = "x")
{
    ASSERT_TRUE (file.replaceWithText (text)) << file.getFullPathName();
}

// Lists what the preset list would show, so folders and files with other extensions are left out.
juce::StringArray listedNames (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : velmora::listPresetFiles (folder))
        names.add (file.getFileName());
    return names;
}
} // namespace

TEST (PresetManager, SaveTargetKeepsAnExistingPresetsSpellingAndCreatesTheFolder)
{
    ScratchFolder scratch;
    VelmoraProcessor p;
    auto& presets = p.getPresetManager();
    writeFile (scratch.file ("Lead Tone.velmora"));

    juce::File target;
    // The name is matched to the existing file without regard to case, so saving as "lead tone"
    // goes to "Lead Tone.velmora" rather than to a second file that differs only in its letters.
    ASSERT_TRUE (presets.chooseSaveTarget (scratch.folder, "lead tone", target));
    EXPECT_EQ (target, scratch.file ("Lead Tone.velmora"));

    ASSERT_TRUE (presets.chooseSaveTarget (scratch.folder, "Rhythm", target));
    EXPECT_EQ (target, scratch.file ("Rhythm.velmora"));

    // Two levels are missing here, and choosing the target creates both before anything is saved.
    const auto nested = scratch.file ("a").getChildFile ("b");
    ASSERT_TRUE (presets.chooseSaveTarget (nested, "Rhythm", target));
    EXPECT_TRUE (nested.isDirectory());
    EXPECT_EQ (target, nested.getChildFile ("Rhythm.velmora"));

    // A folder that cannot be created: a regular file stands in its place.
    writeFile (scratch.file ("blocked"));
    const auto refused = presets.chooseSaveTarget (scratch.file ("blocked").getChildFile ("Presets"), "Rhythm", target);
    EXPECT_EQ (refused.getErrorMessage(), juce::String (Reasons::folderFailed));
}

TEST (PresetManager, RenameChecksTheNameFirstAndKeepsTheChangedFlag)
{
    // A null reason means that the rename must succeed. The file named in fileAfter must then hold
    // the content that began in "Lead.velmora".
    struct Case
    {
        const char* what;
        const char* typed;
        const char* reason; // nullptr: accepted
        const char* fileAfter;
    };

    // The preset's own name typed exactly is accepted and changes nothing, but in other letters it
    // counts as in use. "Crunch" is taken by a folder, which the preset list doesn't show but
    // which still occupies the path.
    const Case cases[] = {
        { "refused name", "a/b", Reasons::renameNameRefused, "Lead.velmora" },
        { "blank name", "   ", Reasons::renameNameRefused, "Lead.velmora" },
        { "another preset's name", "Clean", Reasons::nameInUse, "Lead.velmora" },
        { "another preset's name in other letters", "CLEAN", Reasons::nameInUse, "Lead.velmora" },
        { "its own name in other letters", "LEAD", Reasons::nameInUse, "Lead.velmora" },
        { "a folder holding the target path", "Crunch", Reasons::nameInUse, "Lead.velmora" },
        { "its own name", "Lead", nullptr, "Lead.velmora" },
        { "a new name, trimmed", "  Solo  ", nullptr, "Solo.velmora" },
    };

    for (const auto& c : cases)
    {
        for (const bool dirty : { false, true })
        {
            // An accepted rename alters the disk, so each case and each state of the mark starts
            // with new files and a new processor.
            ScratchFolder scratch;
            writeFile (scratch.file ("Clean.velmora"));
            writeFile (scratch.file ("Lead.velmora"), "lead");
            scratch.file ("Crunch.velmora").createDirectory();

            VelmoraProcessor p;
            auto& presets = p.getPresetManager();
            // Setting the name clears the mark, so the mark under test is set afterwards.
            presets.setPresetName ("Lead");
            presets.setPresetDirty (dirty);

            const auto lead = scratch.file ("Lead.velmora");
            // The check runs first, while the file still has its old name. It must give the same
            // answer as the rename itself.
            const auto check = presets.checkNewName (lead, c.typed);
            const auto renamed = presets.renamePresetFile (lead, c.typed);

            EXPECT_EQ (check.getErrorMessage(), juce::String (c.reason == nullptr ? "" : c.reason)) << c.what;
            EXPECT_EQ (renamed.getErrorMessage(), check.getErrorMessage()) << c.what;
            // Only the renamed preset contains "lead"; "Clean.velmora" contains "x", so a mix-up
            // of the two files would show here.
            EXPECT_EQ (scratch.file (c.fileAfter).loadFileAsString(), "lead") << c.what;
            EXPECT_EQ (presets.getPresetName(), scratch.file (c.fileAfter).getFileNameWithoutExtension()) << c.what;
            EXPECT_EQ (presets.isPresetDirty(), dirty) << c.what;
            // The two are "Clean" and the preset under its old or new name. More would mean that
            // the rename left a copy, fewer that it lost a file.
            EXPECT_EQ (listedNames (scratch.folder).size(), 2) << c.what;
        }
    }
}

TEST (PresetManager, FailedLoadSaveAndDeleteReportTheirReasonAndChangeNothing)
{
    ScratchFolder scratch;
    VelmoraProcessor p;
    auto& presets = p.getPresetManager();
    presets.setPresetName ("Kept");
    // This edit comes after the name is set, so the preset is marked as changed when the failing
    // operations start.
    testutil::setPlain (p, Param::mudDb, 4.0f);
    const auto before = presettest::snapshot (p);

    writeFile (scratch.file ("Broken.velmora"), "<VelmoraState");
    EXPECT_EQ (presets.loadPresetFile (scratch.file ("Broken.velmora")).getErrorMessage(), juce::String (Reasons::loadFailed));
    // An existing folder is given as the file to write, which fails whatever the user's
    // permissions are.
    EXPECT_EQ (presets.savePresetFile (scratch.folder).getErrorMessage(), juce::String (Reasons::saveFailed));
    EXPECT_EQ (presettest::snapshot (p), before);

    // Deleting succeeds for a file that is already gone, and leaves the settings with no preset.
    const auto saved = scratch.file ("Kept.velmora");
    // The save makes "Kept" the current preset, so the deletion that follows removes the current
    // preset's own file.
    ASSERT_TRUE (presets.savePresetFile (saved));
    ASSERT_TRUE (presets.deletePresetFile (saved));
    EXPECT_FALSE (saved.exists());
    EXPECT_EQ (presets.getPresetName(), "");
    EXPECT_FALSE (presets.isPresetDirty());
    EXPECT_TRUE (presets.deletePresetFile (saved));
    // The edited value outlives the deletion: only the name and the mark are cleared, not the
    // settings.
    EXPECT_FLOAT_EQ (testutil::plainValue (p, Param::mudDb), 4.0f);
}
