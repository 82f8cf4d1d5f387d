/*
 * These tests cover the functions that turn names into files and files into lists, mostly with no
 * preset being loaded. A typed name is trimmed and checked by validatePresetName, presetFileFor
 * joins an acceptable name to a folder, writePresetFile stores a state there and listPresetFiles
 * finds it again. Refusals come back as empty values, an empty string or an empty File, rather
 * than as errors. Tests that touch the disk work in a ScratchFolder of their own, so the fixed
 * expected lists hold.
 */
#include "PresetTestSupport.h"

#include <algorithm>

namespace
{
using namespace presettest;
using velmora::validatePresetName;

TEST (PresetLibrary, UserFolderLiesInTheApplicationDataFolder)
{
    const auto folder = velmora::getUserPresetFolder();
    EXPECT_EQ (folder, juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                           .getChildFile ("Quorvane/Velmora/Presets"));
#if defined(_WIN32)
    // The roaming application data folder, which follows the user between machines.
    const auto appData = juce::SystemStats::getEnvironmentVariable ("APPDATA", {});
    ASSERT_TRUE (appData.isNotEmpty());
    EXPECT_EQ (folder.getFullPathName(), juce::File (appData).getFullPathName() + "\\Quorvane\\Velmora\\Presets");
#endif
}

// The raw bytes are checked as well as the parsed content, because an XML parser would accept
// other line ends, indentation or a byte-order mark without complaint.
TEST (PresetLibrary, WrittenFileFormat)
{
    ScratchFolder scratch;
    VelmoraProcessor p;
    setAll (p, sourceValues);
    // Setting a name clears the changed mark, so the edit that sets it again has to follow.
    p.getPresetManager().setPresetName ("Something else");
    testutil::setPlain (p, Param::mudDb, -4.3f); // dirty when written

    const auto target = scratch.file ("Clean 1.2.velmora");
    // The state handed over carries the name "Something else" and a set mark. The file must
    // instead hold the target's base name and a clear mark, while the processor keeps both of its
    // own.
    ASSERT_TRUE (velmora::writePresetFile (p.parameters.copyState(), target));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (target.loadFileAsData (bytes));
    const std::string text (static_cast<const char*> (bytes.getData()), bytes.getSize());

    // A search backwards from position 0 can match only at the very start, so nothing may come
    // before the declaration.
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<VelmoraState ", 0), 0u) << "declaration, no byte-order mark";
    // The closing tag is 15 characters and its line end 2, which makes the 17 taken here.
    EXPECT_EQ (text.substr (text.size() - 17), "</VelmoraState>\r\n");
    for (std::size_t i = text.find ('\n'); i != std::string::npos; i = text.find ('\n', i + 1))
        ASSERT_EQ (text[i - 1], '\r') << "at byte " << i;
    // Two line ends follow the declaration (its own and the blank line), one the root's opening
    // tag, one each of the 16 children and one the closing tag: 20 in all.
    EXPECT_EQ (std::count (text.begin(), text.end(), '\n'), 2 + 1 + 16 + 1) << "one line per child";
    EXPECT_NE (text.find ("\r\n  <PARAM id=\"input\" value=\"-6.5\"/>\r\n"), std::string::npos) << "two spaces of indentation";

    const auto xml = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("schemaVersion"), "3");
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Clean 1.2") << "the file's base name";
    EXPECT_EQ (xml->getStringAttribute ("presetDirty"), "0");
    EXPECT_EQ (xml->getNumChildElements(), 16);

    EXPECT_EQ (p.getPresetManager().getPresetName(), "Something else") << "writing alone does not rename";
    EXPECT_TRUE (p.getPresetManager().isPresetDirty());
}

TEST (PresetLibrary, ListingFiltersAndSortsWithoutRegardToCase)
{
    ScratchFolder scratch;
    for (const char* name : { "Preset 2.velmora", "preset 10.velmora", "Lead.velmora", "notes.txt", "Lead 2.velmora",
                              "Lead-x.velmora", "Lead_x.velmora", "LOUD.VELMORA", ".hidden.velmora", "velmora", "x.velmora.bak" })
        ASSERT_TRUE (scratch.file (name).replaceWithText ("x"));
    // A folder with the right extension must not be listed.
    ASSERT_TRUE (scratch.file ("Folder.velmora").createDirectory());

    juce::StringArray names;
    for (const auto& f : velmora::listPresetFiles (scratch.folder))
    {
        EXPECT_EQ (f.getParentDirectory(), scratch.folder);
        names.add (f.getFileName());
    }

    // The extension counts in any case, and only the last one, so "x.velmora.bak" drops out. Whole
    // file names are compared character by character: space, "-", "." and "_" sort in that order
    // after "Lead", and "preset 10" precedes "Preset 2" because "1" is less than "2".
    EXPECT_EQ (names, juce::StringArray ({ ".hidden.velmora", "Lead 2.velmora", "Lead-x.velmora", "Lead.velmora",
                                           "Lead_x.velmora", "LOUD.VELMORA", "preset 10.velmora", "Preset 2.velmora" }));
}

TEST (PresetLibrary, ListingTheExampleFolder)
{
    ScratchFolder scratch;
    for (const char* name : { "Preset 2.velmora", "preset 10.velmora", "Lead.velmora", "notes.txt" })
        ASSERT_TRUE (scratch.file (name).replaceWithText ("x"));

    juce::StringArray names;
    for (const auto& f : velmora::listPresetFiles (scratch.folder))
        names.add (f.getFileNameWithoutExtension());
    EXPECT_EQ (names, juce::StringArray ({ "Lead", "preset 10", "Preset 2" }));

    EXPECT_TRUE (velmora::listPresetFiles (scratch.file ("missing")).isEmpty());
    EXPECT_TRUE (velmora::listPresetFiles (scratch.file ("notes.txt")).isEmpty()) << "a file, not a folder";
}

TEST (PresetLibrary, NameValidation)
{
    const juce::String eighty = juce::String::repeatedString ("a", 80);
    // Each of these characters takes two bytes in UTF-8, so the accepted 160 bytes show that the
    // limit of 80 counts characters.
    const juce::String eightyAccents = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 80);

    struct Case
    {
        juce::String candidate;
        juce::String accepted; // empty: refused
    };
    // Surrounding spaces are removed before the length is measured, so 80 letters with two spaces
    // on each side still fit. Windows device names are refused in any case and with any extension,
    // as "com3.old" shows, but only as whole names: "COM0", "COM10", "LPT" and "Console" pass. A
    // dot may lead but not end a name.
    std::vector<Case> cases = {
        { eighty, eighty },
        { eighty + "a", {} },
        { "  " + eighty + "  ", eighty },
        { eightyAccents, eightyAccents },
        { eightyAccents + "a", {} },
        { "", {} },
        { "     ", {} },
        { "\t", {} },
        { "  Clean DI ", "Clean DI" },
        { "Clean 1.2", "Clean 1.2" },
        { "A;B", {} },
        { "x^2", {} },
        { "50% / 50", {} },
        { "mail@home", {} },
        { "50%", "50%" },
        { "Lead.", {} },
        { ".", {} },
        { "..", {} },
        { ".hidden", ".hidden" },
        { "a\tb", {} },
        { "line\nbreak", {} },
        { juce::String ("bell") + juce::String::charToString (7), {} },
        { " lpt9 ", {} },
        { "LPT10", "LPT10" },
        { "com3.old", {} },
        { "nul", {} },
        { "CON", {} },
        { "Prn.velmora", {} },
        { "aux", {} },
        { "com1", {} },
        { "Console", "Console" },
        { "COM0", "COM0" },
        { "COM10", "COM10" },
        { "LPT", "LPT" },
        { "~home", "~home" },
        { "Tight & Bright (v2)", "Tight & Bright (v2)" },
    };
    // Each character stands between two letters, so the refusal can't come from trimming or from
    // an empty name.
    for (const auto c : juce::String ("\"#@,;:<>*^|?\\/"))
        cases.push_back ({ "a" + juce::String::charToString (c) + "b", {} });

    for (const auto& c : cases)
        EXPECT_EQ (validatePresetName (c.candidate), c.accepted) << "\"" << c.candidate << "\"";
}

TEST (PresetLibrary, PresetFileForStaysInsideTheFolder)
{
    ScratchFolder scratch;

    const auto clean = velmora::presetFileFor (scratch.folder, "Clean 1.2");
    EXPECT_EQ (clean, scratch.file ("Clean 1.2.velmora"));
    EXPECT_EQ (clean.getFileNameWithoutExtension(), "Clean 1.2");

    // On POSIX systems JUCE takes a path that starts with "~" as absolute, so joining this name to
    // the folder carelessly would lead out of it.
    const auto tilde = velmora::presetFileFor (scratch.folder, "~root");
    EXPECT_EQ (tilde.getParentDirectory(), scratch.folder);
    EXPECT_EQ (tilde.getFileName(), "~root.velmora");

    for (const char* refused : { "../escape", "..", "sub/name", "sub\\name", "", "con" })
        EXPECT_EQ (velmora::presetFileFor (scratch.folder, refused), juce::File()) << refused;

    // Without a folder there is no place for the file, so even a good name gives an empty File.
    EXPECT_EQ (velmora::presetFileFor (juce::File(), "Clean"), juce::File());
}
} // namespace
