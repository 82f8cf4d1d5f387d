/*
 * Drives load, save, reset, session restore and single edits through a whole processor and checks
 * the values, the current name, the changed mark and what the host is told. Tests of failures
 * share a pattern: makeBaseline sets a known start, snapshot records it, the operation is refused
 * and a second snapshot must equal the first. Save tests also count the files in the scratch
 * folder to catch leftovers. The tests that lower process-wide limits must put them back before
 * they check anything, since later file access would suffer too.
 */
#include "PresetTestSupport.h"

#include <functional>
#include <optional>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <csignal>
 #include <sys/resource.h>
 #include <unistd.h>
#endif

namespace
{
using namespace presettest;

juce::String presetText (const juce::XmlElement& xml) { return xml.toString(); }

// A valid preset file holding sourceValues, whose stored name differs from its file name.
juce::File writeSourcePreset (const ScratchFolder& scratch, const juce::String& fileName = "Clean DI.velmora")
{
    const auto file = scratch.file (fileName);
    // EXPECT is used because ASSERT needs a function that returns void; a failed write is recorded
    // and the file is returned regardless.
    EXPECT_TRUE (file.replaceWithText (presetText (*sourceStateXml ("Something Else"))));
    return file;
}

// Stands in for the host and counts the messages it receives. The processor keeps only a pointer
// to it, and it is declared after the processor and so destroyed first; each test therefore
// removes it before the scope ends.
struct GestureCounter : juce::AudioProcessorListener
{
    int begins = 0, ends = 0, changes = 0;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    // The base class declares this one pure virtual, so it needs a body although nothing is
    // counted.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }
};

TEST (PresetOperations, LoadTakesTheValuesAndTheFileName)
{
    ScratchFolder scratch;
    const auto file = writeSourcePreset (scratch);

    VelmoraProcessor p;
    makeBaseline (p);
    GestureCounter gestures;
    // Added after makeBaseline so that the changes made there aren't counted.
    p.addListener (&gestures);
    ASSERT_TRUE (p.getPresetManager().loadPresetFile (file));
    p.removeListener (&gestures);

    expectValues (p, sourceValues);
    EXPECT_EQ (p.getPresetManager().getPresetName(), "Clean DI") << "the base name, not the stored presetName";
    EXPECT_FALSE (p.getPresetManager().isPresetDirty());
    // One begin, one change and one end for each parameter: a load opens no gesture that it leaves
    // open and sends no value twice.
    EXPECT_EQ (gestures.begins, (int) numParams) << "every value reaches the host as a user edit";
    EXPECT_EQ (gestures.ends, (int) numParams);
    EXPECT_EQ (gestures.changes, (int) numParams);
}

TEST (PresetOperations, LoadAcceptsAnyLayoutAndExtension)
{
    ScratchFolder scratch;
    auto xml = sourceStateXml();
    const auto file = scratch.file ("One Line.VELMORA");
    // The XML has no header and stands on one line, and the two false arguments write it as UTF-8
    // without a byte-order mark. Together with the capital extension, this is unlike what a save
    // produces.
    ASSERT_TRUE (file.replaceWithText (xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()), false, false, "\n"));

    VelmoraProcessor p;
    ASSERT_TRUE (p.getPresetManager().loadPresetFile (file));
    expectValues (p, sourceValues);
    EXPECT_EQ (p.getPresetManager().getPresetName(), "One Line");

    const auto withBom = scratch.file ("Byte Order Mark.velmora");
    const auto text = presetText (*xml);
    // The three bytes of the UTF-8 byte-order mark go in front of otherwise ordinary text.
    juce::MemoryBlock bytes ("\xef\xbb\xbf", 3);
    bytes.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    ASSERT_TRUE (withBom.replaceWithData (bytes.getData(), bytes.getSize()));
    VelmoraProcessor q;
    ASSERT_TRUE (q.getPresetManager().loadPresetFile (withBom));
    expectValues (q, sourceValues);
}

// Bytes that are not UTF-8 are refused rather than read as another encoding (the framework's file
// reading falls back to Windows-1252, or with some versions lets broken sequences through); a
// UTF-16 file with its byte-order mark is still read.
TEST (PresetOperations, PresetFilesAreReadAsUtf8)
{
    ScratchFolder scratch;
    const auto text = presetText (*sourceStateXml());

    const auto utf16 = scratch.file ("Wide.velmora");
    juce::MemoryOutputStream wide;
    // The flags ask for UTF-16 and for its byte-order mark, which is how a reader can tell this
    // file from UTF-8. The null argument leaves the line ends as they are.
    wide.writeText (text, true, true, nullptr);
    ASSERT_TRUE (utf16.replaceWithData (wide.getData(), wide.getDataSize()));
    VelmoraProcessor p;
    EXPECT_TRUE (p.getPresetManager().loadPresetFile (utf16));
    expectValues (p, sourceValues);

    // Each sequence breaks UTF-8 in another way: a single Latin-1 letter, a lead byte with no
    // continuation, an overlong form and an encoded surrogate.
    for (const char* broken : { "Cr\xe8me", "\xc3(", "\xc0\xaf", "\xed\xa0\x80" })
    {
        // The six letters of "Source" in the text give way to the broken bytes. The index counts
        // characters but is used as a byte offset, which is right while only ASCII comes before
        // it.
        const auto bytes = text.toStdString().replace (text.indexOf ("Source"), 6, broken);
        const auto file = scratch.file ("Broken.velmora");
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

        VelmoraProcessor q;
        makeBaseline (q);
        const auto before = snapshot (q);
        EXPECT_FALSE (q.getPresetManager().loadPresetFile (file)) << testing::PrintToString (std::string (broken));
        EXPECT_EQ (snapshot (q), before);
    }
}

TEST (PresetOperations, FailedLoadsChangeNothing)
{
    ScratchFolder scratch;

    auto outOfRange = sourceStateXml();
    // The number itself is well formed, so this reaches the range check rather than the number
    // check. One bad value must refuse the whole file, with none of the good ones applied.
    paramChild (*outOfRange, "lowSlope")->setAttribute ("value", "5");
    auto foreign = sourceStateXml();
    foreign->setTagName ("SomeoneElsesState");

    struct Case
    {
        const char* what;
        // An absent value and an empty string are different cases: no file, and a file of no
        // bytes.
        std::optional<juce::String> content; // nullopt: no file at all
    };
    // Dropping 30 characters removes the whole closing tag, which is 15 long, so the truncated
    // text can't be well-formed XML.
    const Case cases[] = {
        { "missing file", std::nullopt },
        { "empty file", juce::String() },
        { "not XML", juce::String ("preset? what preset") },
        { "truncated", presetText (*sourceStateXml()).dropLastCharacters (30) },
        { "value out of range", presetText (*outOfRange) },
        { "foreign root", presetText (*foreign) },
    };

    for (const bool dirty : { true, false })
    {
        for (const auto& c : cases)
        {
            const auto file = scratch.file ("Broken.velmora");
            // The folder serves both passes of the outer loop. Without this, "missing file" in the
            // second pass would find the file that the last case of the first pass left behind.
            file.deleteFile();
            if (c.content.has_value())
            {
                ASSERT_TRUE (file.replaceWithText (*c.content));
            }

            VelmoraProcessor p;
            makeBaseline (p);
            // Both states of the mark are tried, since a failure that always set it or always
            // cleared it would go unnoticed with one of them. It is set after makeBaseline so that
            // the baseline's own changes can't alter it.
            p.getPresetManager().setPresetDirty (dirty);
            const auto before = snapshot (p);
            EXPECT_FALSE (p.getPresetManager().loadPresetFile (file)) << c.what;
            EXPECT_EQ (snapshot (p), before) << c.what;
        }

        // A folder can't be described by the table's text content, so this case runs separately.
        VelmoraProcessor p;
        makeBaseline (p);
        p.getPresetManager().setPresetDirty (dirty);
        const auto before = snapshot (p);
        EXPECT_FALSE (p.getPresetManager().loadPresetFile (scratch.folder)) << "a folder";
        EXPECT_EQ (snapshot (p), before);
    }
}

// A preset file may name an external DTD; the framework's file parser would read it (or any other
// file, a device or a network path) relative to the preset. Preset files are parsed as text.
TEST (PresetOperations, PresetFileCannotPullInOtherFiles)
{
    ScratchFolder scratch;
    ASSERT_TRUE (scratch.file ("defs.dtd").replaceWithText ("<!ENTITY trim \"7.5\">"));

    auto xml = sourceStateXml();
    // Setting the entity reference here would have its "&" escaped when the XML is written. A
    // placeholder goes in instead and is replaced in the finished text.
    paramChild (*xml, "input")->setAttribute ("value", "PLACEHOLDER");
    // The header is written by hand because the DOCTYPE has to stand between it and the root
    // element.
    const auto text = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE VelmoraState SYSTEM \"defs.dtd\">\r\n")
                      + xml->toString (juce::XmlElement::TextFormat().withoutHeader()).replace ("PLACEHOLDER", "&trim;");
    const auto file = scratch.file ("Sneaky.velmora");
    ASSERT_TRUE (file.replaceWithText (text));

    // Confirms first that the framework's file parser does fetch the entity and yields 7.5. If it
    // didn't, the refusal below would prove nothing.
    const auto viaFramework = juce::parseXML (file);
    ASSERT_NE (viaFramework, nullptr);
    ASSERT_EQ (paramChild (*viaFramework, "input")->getStringAttribute ("value"), "7.5") << "the hazard this test guards against";

    VelmoraProcessor p;
    makeBaseline (p);
    const auto before = snapshot (p);
    // Parsed as text, the reference can't become 7.5, so the input value is no number and the load
    // is refused as a whole.
    EXPECT_FALSE (p.getPresetManager().loadPresetFile (file));
    EXPECT_EQ (snapshot (p), before);
}

TEST (PresetOperations, SaveWritesTheFileAndMakesItCurrent)
{
    ScratchFolder scratch;
    VelmoraProcessor p;
    makeBaseline (p);
    const auto target = scratch.file ("New Name.velmora");
    ASSERT_TRUE (p.getPresetManager().savePresetFile (target));
    EXPECT_EQ (p.getPresetManager().getPresetName(), "New Name");
    EXPECT_FALSE (p.getPresetManager().isPresetDirty());

    // A second processor, which never had these settings, shows that they come from the file. The
    // comparison is exact: writing a value as text and reading it back must not shift it at all.
    VelmoraProcessor other;
    ASSERT_TRUE (other.getPresetManager().loadPresetFile (target));
    for (std::size_t i = 0; i < numParams; ++i)
        EXPECT_EQ (testutil::plainValue (other, velmora::parameterDefinitions[i].id), testutil::plainValue (p, velmora::parameterDefinitions[i].id))
            << velmora::parameterDefinitions[i].id;

    // Saving again over the file replaces it and leaves no temporary file behind.
    testutil::setPlain (p, Param::speed, 33.3f);
    ASSERT_TRUE (p.getPresetManager().savePresetFile (target));
    ASSERT_TRUE (other.getPresetManager().loadPresetFile (target));
    EXPECT_FLOAT_EQ (testutil::plainValue (other, Param::speed), 33.3f);
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

// Tests run as root in CI, where permission bits stop nothing: these failures come from the file
// system's structure instead.
TEST (PresetOperations, FailedSavesChangeNothing)
{
    ScratchFolder scratch;
    const auto folderInTheWay = scratch.file ("Taken.velmora");
    // Creating the inner file creates its parent too, so "Taken.velmora" is a folder with
    // something in it.
    ASSERT_TRUE (folderInTheWay.getChildFile ("inside.txt").create());
    const auto plainFile = scratch.file ("plain.txt");
    ASSERT_TRUE (plainFile.replaceWithText ("x"));

    struct Case
    {
        const char* what;
        juce::File target;
    };
    // The last case shows that saving doesn't create missing folders; chooseSaveTarget does that
    // beforehand.
    const Case cases[] = {
        { "target is a folder", folderInTheWay },
        { "parent is a file", plainFile.getChildFile ("Nested.velmora") },
        { "folder does not exist", scratch.file ("missing/Preset.velmora") },
    };

    for (const auto& c : cases)
    {
        VelmoraProcessor p;
        makeBaseline (p);
        const auto before = snapshot (p);
        EXPECT_FALSE (p.getPresetManager().savePresetFile (c.target)) << c.what;
        EXPECT_EQ (snapshot (p), before) << c.what;
    }

    EXPECT_TRUE (folderInTheWay.getChildFile ("inside.txt").existsAsFile());
    EXPECT_EQ (plainFile.loadFileAsString(), "x");
    // The two are the folder "Taken.velmora" and "plain.txt". Folders are counted as well, so a
    // newly made "missing" would also show.
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2) << "no temporary file left";
}

// Names of wide characters: 80 CJK characters are 240 bytes of UTF-8 and the file's name 248, just
// under the usual limit of 255 bytes, which the temporary file beside it must not pass either.
TEST (PresetOperations, LongNamesOfWideCharactersCanBeSaved)
{
    ScratchFolder scratch;
    const auto name = juce::String::repeatedString (juce::String::fromUTF8 ("\xe9\x9f\xb3"), velmora::maxPresetNameLength);
    ASSERT_EQ (velmora::validatePresetName (name), name);
    const auto target = velmora::presetFileFor (scratch.folder, name);
    // Pins the arithmetic, 80 times 3 bytes plus 8 for the extension. If the length limit or the
    // extension changed, the name would no longer test the edge of the file system's limit, and
    // the test stops here.
    ASSERT_EQ (target.getFileName().getNumBytesAsUTF8(), 248u);

    VelmoraProcessor p;
    setAll (p, sourceValues);
    ASSERT_TRUE (p.getPresetManager().savePresetFile (target));
    EXPECT_EQ (p.getPresetManager().getPresetName(), name);
    EXPECT_EQ (velmora::listPresetFiles (scratch.folder), juce::Array<juce::File> { target });
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary file left";

    VelmoraProcessor loaded;
    ASSERT_TRUE (loaded.getPresetManager().loadPresetFile (target));
    expectValues (loaded, sourceValues);
    EXPECT_EQ (loaded.getPresetManager().getPresetName(), name);
}

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
// A write cut short (here by a file size limit, as by a full disk) must fail rather than put a
// truncated preset in place of the existing one.
TEST (PresetOperations, ShortWriteLeavesTheExistingFileIntact)
{
    ScratchFolder scratch;
    const auto target = scratch.file ("Kept.velmora");
    ASSERT_TRUE (target.replaceWithText ("previous preset"));

    VelmoraProcessor p;
    makeBaseline (p);
    const auto before = snapshot (p);

    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write return an error that the save can report.
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit previousLimit {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &previousLimit), 0);
    rlimit small = previousLimit;
    // The sixteen parameter lines alone need more than 200 bytes, so the write is bound to be cut
    // short. Only the soft limit is lowered, which lets an ordinary user raise it again
    // afterwards.
    small.rlim_cur = 200;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later, so that the limit and the signal handler are restored
    // even when the save does the wrong thing.
    const bool saved = p.getPresetManager().savePresetFile (target);
    setrlimit (RLIMIT_FSIZE, &previousLimit);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_FALSE (saved);
    EXPECT_EQ (target.loadFileAsString(), "previous preset");
    EXPECT_EQ (snapshot (p), before);
    // Only "Kept.velmora" may remain: the partly written temporary file has to be removed as well.
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFiles), 1);
}

// No file can be opened, as when the process has run out of file handles: the temporary file
// cannot be created, so the save fails and the existing file stays.
TEST (PresetOperations, FailedWriteLeavesTheExistingFileIntact)
{
    ScratchFolder scratch;
    const auto target = scratch.file ("Kept.velmora");
    ASSERT_TRUE (target.replaceWithText ("previous preset"));

    VelmoraProcessor p;
    makeBaseline (p);
    const auto before = snapshot (p);

    rlimit previousLimit {};
    ASSERT_EQ (getrlimit (RLIMIT_NOFILE, &previousLimit), 0);
    // dup returns the lowest free descriptor, and closing it frees that number again. A descriptor
    // must be below the limit, so with 0, 1 and 2 open this gives 3, and a limit of 3 leaves no
    // number for another file while the open ones keep working.
    const int lowestFree = dup (0);
    ASSERT_GE (lowestFree, 0);
    close (lowestFree);
    rlimit noMore = previousLimit;
    noMore.rlim_cur = (rlim_t) lowestFree;
    ASSERT_EQ (setrlimit (RLIMIT_NOFILE, &noMore), 0);
    // Checks wait until the limit is back, because reading the file and listing the folder need
    // descriptors too.
    const bool saved = p.getPresetManager().savePresetFile (target);
    setrlimit (RLIMIT_NOFILE, &previousLimit);

    EXPECT_FALSE (saved);
    EXPECT_EQ (target.loadFileAsString(), "previous preset");
    EXPECT_EQ (snapshot (p), before);
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFiles), 1);
}
#endif

TEST (PresetOperations, DirtyFlagTransitions)
{
    EXPECT_FALSE (VelmoraProcessor().getPresetManager().isPresetDirty()) << "constructed";

    ScratchFolder scratch;
    const auto valid = writeSourcePreset (scratch);
    const auto invalid = scratch.file ("Invalid.velmora");
    ASSERT_TRUE (invalid.replaceWithText ("<VelmoraState/>"));

    // Builds a session that differs from the usual one only in its stored mark, so the two
    // restores below can differ only through that.
    const auto sessionStoring = [] (const char* flag) {
        auto xml = sourceStateXml();
        xml->setAttribute ("presetDirty", flag);
        return wrap (*xml);
    };
    const auto storingDirty = sessionStoring ("1");
    const auto storingClean = sessionStoring ("0");
    const auto rejected = rawBlock (0x21324356, 5, "<bad>");

    // The action starts with the mark in the state "before" and must leave it in the state
    // "after". Events that should change the mark start from the opposite state, or they would
    // pass by doing nothing.
    struct Case
    {
        const char* event;
        bool before;
        std::function<void (VelmoraProcessor&)> action;
        bool after;
    };
    // The mark records that a value moved, not whether the settings now differ from the file:
    // speed taken to 50 and back to 12.5 stays marked, while setting a value it already has marks
    // nothing. Loading, saving, naming and resetting clear it, a session restore takes over the
    // stored flag, and failed operations leave it as it was.
    const Case cases[] = {
        { "host automates the tuner display alone", false, [] (auto& p) { testutil::setPlain (p, Param::tunerMode, 1.0f); }, true },
        { "host automates the A4 reference", false, [] (auto& p) { testutil::setPlain (p, Param::reference, 441.0f); }, true },
        { "editor steps a control", false, [] (auto& p) { p.setParameterFromUi ("mudDb", 3.0f); }, true },
        { "a parameter set to its current value", false, [] (auto& p) { p.setParameterFromUi ("input", 1.5f); }, false },
        { "preset name set", true, [] (auto& p) { p.getPresetManager().setPresetName ("Named"); }, false },
        { "successful load", true, [&] (auto& p) { EXPECT_TRUE (p.getPresetManager().loadPresetFile (valid)); }, false },
        { "successful save", true, [&] (auto& p) { EXPECT_TRUE (p.getPresetManager().savePresetFile (scratch.file ("Saved.velmora"))); }, false },
        { "reset to defaults", true, [] (auto& p) { p.getPresetManager().resetToDefaults(); }, false },
        { "session restore storing 1", false, [&] (auto& p) { restore (p, storingDirty); }, true },
        { "session restore storing 0", true, [&] (auto& p) { restore (p, storingClean); }, false },
        { "failed load while dirty", true, [&] (auto& p) { EXPECT_FALSE (p.getPresetManager().loadPresetFile (invalid)); }, true },
        { "failed load while clean", false, [&] (auto& p) { EXPECT_FALSE (p.getPresetManager().loadPresetFile (invalid)); }, false },
        { "failed save while dirty", true, [&] (auto& p) { EXPECT_FALSE (p.getPresetManager().savePresetFile (scratch.folder)); }, true },
        { "rejected session state while dirty", true, [&] (auto& p) { restore (p, rejected); }, true },
        { "rejected session state while clean", false, [&] (auto& p) { restore (p, rejected); }, false },
        { "control moved after a load and moved back", false,
          [&] (auto& p) {
              ASSERT_TRUE (p.getPresetManager().loadPresetFile (valid));
              testutil::setPlain (p, Param::speed, 50.0f);
              testutil::setPlain (p, Param::speed, 12.5f);
          },
          true },
    };

    for (const auto& c : cases)
    {
        // Each case has a new processor, but the files are shared; no action alters the valid or
        // the invalid preset.
        VelmoraProcessor p;
        makeBaseline (p);
        // Set after makeBaseline and directly before the action, so that nothing else can move the
        // mark in between.
        p.getPresetManager().setPresetDirty (c.before);
        c.action (p);
        EXPECT_EQ (p.getPresetManager().isPresetDirty(), c.after) << c.event;
    }
}

TEST (PresetOperations, ResetToDefaults)
{
    VelmoraProcessor fresh;
    // The expected values come from an untouched processor, so the test needs no change when a
    // default does.
    const auto defaults = snapshot (fresh).values;

    VelmoraProcessor p;
    makeBaseline (p);
    GestureCounter gestures;
    p.addListener (&gestures);
    p.getPresetManager().resetToDefaults();
    p.removeListener (&gestures);

    EXPECT_EQ (snapshot (p).values, defaults);
    EXPECT_EQ (p.getPresetManager().getPresetName(), "");
    EXPECT_FALSE (p.getPresetManager().isPresetDirty());
    // A reset reaches the host as a user edit of every parameter, just as a load does.
    EXPECT_EQ (gestures.begins, (int) numParams);
    EXPECT_EQ (gestures.ends, (int) numParams);

    EXPECT_NE (writtenStateText (p).find ("presetName=\"\""), std::string::npos) << "an empty name, now present";
}

TEST (PresetOperations, SetParameterFromUi)
{
    VelmoraProcessor p;
    GestureCounter gestures;
    p.addListener (&gestures);

    p.setParameterFromUi ("threshold", -42.3f);
    EXPECT_FLOAT_EQ (testutil::plainValue (p, Param::threshold), -42.3f);
    // A finite value beyond the range is held at its end, so 7000 becomes 500 and still counts as
    // an edit with its own gesture.
    p.setParameterFromUi ("lowHz", 7000.0f);
    EXPECT_FLOAT_EQ (testutil::plainValue (p, Param::lowHz), 500.0f) << "held at the range end";
    EXPECT_EQ (gestures.begins, 2);
    EXPECT_EQ (gestures.ends, 2);

    // The two edits above marked the preset as changed. The mark is cleared so that the refused
    // edits start from a known state.
    p.getPresetManager().setPresetDirty (false);
    const auto before = snapshot (p);
    // Identifiers must match exactly, case included: "threshold" worked above, "Threshold" is
    // ignored.
    for (const char* unknown : { "", "Threshold", "eqFirst", "gain" })
        p.setParameterFromUi (unknown, 1.0f);
    // Unlike 7000, infinity isn't held at the range end; it is dropped like NaN.
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        p.setParameterFromUi ("mudHz", bad);
    EXPECT_EQ (snapshot (p), before);
    // Still the two from the accepted edits: a refused edit returns before it opens a gesture, so
    // the host hears nothing of it.
    EXPECT_EQ (gestures.begins, 2);
    p.removeListener (&gestures);
}
} // namespace
