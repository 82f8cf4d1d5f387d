#include "PresetTestSupport.h"

#include "core/presets/StoredXml.h"

#include <filesystem>
#include <functional>
#include <iostream>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <sys/stat.h>
 #include <unistd.h>
#endif

// Stored state comes from outside: a preset file may be huge, sparse, a FIFO or a device, and a
// host may hand back any block. What is not a small regular file or block is refused unread.
namespace
{
using namespace presettest;
using velmora::maxStoredStateBytes;

std::filesystem::path pathOf (const juce::File& file) { return std::filesystem::path (file.getFullPathName().toStdString()); }

bool writeBytes (const juce::File& file, const std::string& bytes) { return file.replaceWithData (bytes.data(), bytes.size()); }

// A symbolic link at `link` to `target`. Windows makes them only for administrators and in
// developer mode: there a refusal leaves the link's cases out, everywhere else it fails the test.
bool makeLink (const juce::File& target, const juce::File& link)
{
    const bool made = target.createSymbolicLink (link, true);
#if JUCE_WINDOWS
    if (! made)
        std::cout << "[ note     ] this system makes no symbolic links; links not tried\n";
#else
    EXPECT_TRUE (made) << link.getFullPathName();
#endif
    return made;
}

// A valid stored state whose text is exactly the given size, filled out by an unknown child.
std::string validStateTextOfSize (std::size_t size, const std::function<std::string (const juce::XmlElement&)>& textOf)
{
    auto xml = sourceStateXml();
    auto* padding = xml->createNewChildElement ("Padding");
    padding->setAttribute ("fill", "");
    const auto bare = textOf (*xml).size();
    padding->setAttribute ("fill", juce::String::repeatedString ("x", (int) (size - bare)));
    return textOf (*xml);
}

std::string presetFileText (const juce::XmlElement& xml) { return xml.toString().toStdString(); }

TEST (StoredSizeAndType, PresetFilesUpToTheBoundLoad)
{
    ScratchFolder scratch;
    const auto file = scratch.file ("Largest.velmora");
    ASSERT_TRUE (writeBytes (file, validStateTextOfSize (maxStoredStateBytes, presetFileText)));
    ASSERT_EQ (file.getSize(), (juce::int64) maxStoredStateBytes);

    VelmoraProcessor p;
    EXPECT_TRUE (p.getPresetManager().loadPresetFile (file));
    expectValues (p, sourceValues);

    // A link to a preset file is a preset file too.
    const auto link = scratch.file ("Linked.velmora");
    if (makeLink (file, link))
    {
        VelmoraProcessor q;
        EXPECT_TRUE (q.getPresetManager().loadPresetFile (link));
    }
}

TEST (StoredSizeAndType, PresetFilesThatAreNotSmallRegularFilesAreRefusedUnread)
{
    ScratchFolder scratch;
    const auto valid = presetFileText (*sourceStateXml());

    struct Case
    {
        const char* what;
        std::function<bool (const juce::File&)> make; // false: this system cannot make it
    };
    const Case cases[] = {
        { "one byte over the bound", [&] (const juce::File& f) { return writeBytes (f, validStateTextOfSize (maxStoredStateBytes + 1, presetFileText)); } },
        { "a sparse file of 64 GiB",
          [&] (const juce::File& f)
          {
              std::error_code error;
              return writeBytes (f, valid) && (std::filesystem::resize_file (pathOf (f), 64ull << 30, error), ! error);
          } },
        { "a folder", [] (const juce::File& f) { return f.createDirectory().wasOk(); } },
        { "a dangling link", [&] (const juce::File& f) { return scratch.file ("gone").createSymbolicLink (f, true); } },
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
        { "a FIFO", [] (const juce::File& f) { return mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; } },
        { "a link to a FIFO",
          [&] (const juce::File& f)
          {
              const auto fifo = scratch.file ("fifo");
              return mkfifo (fifo.getFullPathName().toRawUTF8(), 0600) == 0 && fifo.createSymbolicLink (f, true);
          } },
        { "a link to the zero device", [] (const juce::File& f) { return juce::File ("/dev/zero").createSymbolicLink (f, true); } },
#endif
    };

    int made = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = scratch.file (juce::String (c.what) + ".velmora");
        if (! c.make (file))
        {
            std::cout << "[ note     ] this system cannot make " << c.what << "; not tried\n";
            continue;
        }
        ++made;

        EXPECT_EQ (velmora::readPresetFile (file), nullptr);
        VelmoraProcessor p;
        makeBaseline (p);
        const auto before = snapshot (p);
        EXPECT_FALSE (p.getPresetManager().loadPresetFile (file));
        EXPECT_EQ (snapshot (p), before);
    }
    // Windows makes neither FIFOs nor, on every file system, sparse files or links: the file over
    // the bound and the folder are always there.
#if JUCE_WINDOWS
    EXPECT_GE (made, 2);
#else
    EXPECT_GE (made, 3);
#endif
}

TEST (StoredSizeAndType, ListingHoldsRegularFilesOnly)
{
    ScratchFolder scratch;
    ASSERT_TRUE (scratch.file ("Plain.velmora").replaceWithText ("x"));
    const bool linked = makeLink (scratch.file ("Plain.velmora"), scratch.file ("Link.velmora"));
    if (linked)
    {
        ASSERT_TRUE (makeLink (scratch.file ("gone"), scratch.file ("Dangling.velmora")));
    }
    ASSERT_TRUE (scratch.file ("Folder.velmora").createDirectory());
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    ASSERT_EQ (mkfifo (scratch.file ("Fifo.velmora").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (scratch.file ("Zero.velmora"), true));
#endif

    juce::StringArray names;
    for (const auto& f : velmora::listPresetFiles (scratch.folder))
        names.add (f.getFileName());
    EXPECT_EQ (names, linked ? juce::StringArray ({ "Link.velmora", "Plain.velmora" }) : juce::StringArray ({ "Plain.velmora" }));
}

TEST (StoredSizeAndType, HostBlocksAreBoundedLikePresetFiles)
{
    const auto singleLine = [] (const juce::XmlElement& xml) { return blockText (wrap (xml)); };
    const auto blockOf = [] (const std::string& text) { return rawBlock (0x21324356, (juce::uint32) text.size(), text); };

    VelmoraProcessor p;
    restore (p, blockOf (validStateTextOfSize (maxStoredStateBytes, singleLine)));
    expectValues (p, sourceValues);

    VelmoraProcessor q;
    makeBaseline (q);
    const auto before = snapshot (q);
    restore (q, blockOf (validStateTextOfSize (maxStoredStateBytes + 1, singleLine)));
    EXPECT_EQ (snapshot (q), before);
}
} // namespace
