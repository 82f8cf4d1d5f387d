/*
 * Drives a processor's session state through its writer and its reader. The tests start from
 * sourceStateXml() or from a block the processor wrote, edit or damage it, and load it with
 * restore() or applyStateTree(). Where a load must fail, a snapshot taken before it has to equal
 * one taken after it; where it must succeed, the loaded values, name or flag are compared and the
 * written state is searched for what was kept or dropped. The loops over cases make a new
 * processor for each case, so a failure in one cannot colour the next.
 */
#include "PresetTestSupport.h"

#include <functional>

namespace
{
using namespace presettest;

// Opens the text of a block and is followed there by one space. Its length also marks where the
// document type case below splits the text.
const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

TEST (SessionState, BlockLayoutOfAFreshInstance)
{
    VelmoraProcessor p;
    juce::MemoryBlock block;
    p.getStateInformation (block);

    // The header takes 8 bytes and the closing zero 1, so more than 9 means some text. This has to
    // stop the test on failure: the unsigned "getSize() - 9" below, and in blockText(), would wrap
    // around.
    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    EXPECT_EQ (std::string (bytes, bytes + 4), "VC2!"); // 0x21324356 little-endian
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    // The length field counts the text alone, neither the header nor the closing zero.
    EXPECT_EQ (length, block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = blockText (block);
    EXPECT_EQ (text.find ('\0'), std::string::npos);
    EXPECT_EQ (text.find_first_of ("\r\n\t"), std::string::npos);
    // rfind with position 0 can only match at the very start, so this is a prefix test that does
    // not search the whole text.
    EXPECT_EQ (text.rfind (declaration + " <VelmoraState schemaVersion=\"3\" presetDirty=\"0\"><PARAM ", 0), 0u) << text;
    EXPECT_EQ (text.find ("presetName"), std::string::npos) << "a fresh instance has no preset name";
    // 17 characters: 2 for the end of the last child and 15 for the closing root tag.
    EXPECT_EQ (text.substr (text.size() - 17), "/></VelmoraState>");

    // The values a new instance starts with, spelled exactly as stored: whole numbers, switches
    // and choices also carry a decimal, as in "1.0".
    const char* expectedChildren[] = {
        R"(<PARAM id="input" value="0.0"/>)",      R"(<PARAM id="output" value="0.0"/>)",
        R"(<PARAM id="gateOn" value="1.0"/>)",     R"(<PARAM id="threshold" value="-50.0"/>)",
        R"(<PARAM id="speed" value="70.0"/>)",     R"(<PARAM id="gateMode" value="1.0"/>)",
        R"(<PARAM id="eqOn" value="1.0"/>)",       R"(<PARAM id="lowHz" value="80.0"/>)",
        R"(<PARAM id="lowSlope" value="1.0"/>)",   R"(<PARAM id="mudHz" value="350.0"/>)",
        R"(<PARAM id="mudDb" value="0.0"/>)",      R"(<PARAM id="highHz" value="10000.0"/>)",
        R"(<PARAM id="highSlope" value="1.0"/>)",  R"(<PARAM id="reference" value="440.0"/>)",
        R"(<PARAM id="tunerMode" value="0.0"/>)",  R"(<PARAM id="tunerMute" value="1.0"/>)",
    };
    // Summed so that the size check below can rule out extra content; finding the children one by
    // one would not notice an additional child or attribute.
    std::size_t childBytes = 0;
    for (const std::string child : expectedChildren)
    {
        EXPECT_NE (text.find (child), std::string::npos) << child;
        childBytes += child.size();
    }
    // The 1 is the space between the declaration and the root tag.
    const auto rootOpen = declaration.size() + 1 + std::string (R"(<VelmoraState schemaVersion="3" presetDirty="0">)").size();
    EXPECT_EQ (text.size(), rootOpen + childBytes + std::string ("</VelmoraState>").size()) << "nothing else in the block";

    // The block has no name in it, and loading it must give an empty name and a clear flag, not an
    // error.
    VelmoraProcessor restored;
    restore (restored, block);
    EXPECT_EQ (restored.getPresetManager().getPresetName(), "");
    EXPECT_FALSE (restored.getPresetManager().isPresetDirty());
}

TEST (SessionState, RoundTripOfAllValuesTheNameAndTheFlag)
{
    // makeBaseline() leaves the flag set, so the false round proves that a load clears it and the
    // true round that a load keeps it.
    for (const bool dirty : { true, false })
    {
        VelmoraProcessor p;
        setAll (p, sourceValues);
        // Quotes, angle brackets and an ampersand must be escaped in an XML attribute, and the
        // accented letter takes two bytes in UTF-8, so a slip in either encoding changes the name.
        p.getPresetManager().setPresetName (juce::String::fromUTF8 ("Crème \"DI\" <1> & more"));
        // Set after the values and the name, so that the flag under test is the last thing written
        // before the state is taken.
        p.getPresetManager().setPresetDirty (dirty);

        juce::MemoryBlock block;
        p.getStateInformation (block);

        VelmoraProcessor restored;
        // The baseline differs from sourceValues in all sixteen parameters, so a value that the
        // load skipped shows up.
        makeBaseline (restored);
        restore (restored, block);
        expectValues (restored, sourceValues);
        EXPECT_EQ (restored.getPresetManager().getPresetName(), p.getPresetManager().getPresetName());
        EXPECT_EQ (restored.getPresetManager().isPresetDirty(), dirty);
        // A snapshot includes the state block, so the second write must match the first byte for
        // byte.
        EXPECT_EQ (snapshot (restored), snapshot (p)) << "written back identically";
    }
}

// Gives the text "times" times over; zero or a negative count gives an empty string.
std::string repeated (const std::string& s, int times)
{
    std::string result;
    while (--times >= 0)
        result += s;
    return result;
}

// Wraps text with a matching length field and closing zero, so that only the text itself can be
// the reason for a refusal.
juce::MemoryBlock withText (const std::string& text) { return rawBlock (0x21324356, (juce::uint32) text.size(), text); }

// Puts text in front of the root's first child. The search for '>' begins at the root's name
// because the declaration before it ends in '>' too. The root tag must be present: without it both
// searches give npos, the + 1 wraps to 0 and the text lands at the very front.
std::string insertAfterRootTag (const std::string& xml, const std::string& insert)
{
    const auto at = xml.find ('>', xml.find ("<VelmoraState")) + 1;
    return xml.substr (0, at) + insert + xml.substr (at);
}

TEST (SessionState, RejectedBlocksChangeNothing)
{
    const auto valid = wrap (*sourceStateXml());
    const std::string xml = blockText (valid);
    const auto length = (juce::uint32) xml.size();

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };
    // The cases down to "text cut short" spoil the framing, the later ones the text inside a
    // correct frame. With the top bit set, a length is negative when read as a signed int, and all
    // ones reads as -1. Cutting 20 bytes takes the 15-character closing root tag with it, so the
    // XML is incomplete. The literal lengths 11 and 27 are the exact sizes of their texts.
    const Case cases[] = {
        { "empty", {} },
        { "header only", rawBlock (0x21324356, length, "", false) },
        { "8 bytes of a valid block", juce::MemoryBlock (valid.getData(), 8) },
        { "another magic", rawBlock (0x21324357, length, xml) },
        { "zero length", rawBlock (0x21324356, 0, xml) },
        { "top bit of the length set", rawBlock (0x21324356, 0x80000000u | length, xml) },
        { "length all ones", rawBlock (0x21324356, 0xffffffffu, xml) },
        { "text cut short", rawBlock (0x21324356, length - 20, xml) },
        { "not XML", rawBlock (0x21324356, 11, "hello world") },
        { "unclosed root", rawBlock (0x21324356, 27, "<VelmoraState schemaVersion") },
        { "document type declaration", withText (declaration + "<!DOCTYPE VelmoraState>" + xml.substr (declaration.size())) },
        { "processing instruction inside the root", withText (insertAfterRootTag (xml, "<?pi?>1")) },
        { "unknown entity reference", withText (insertAfterRootTag (xml, "&bogus;")) },
        { "nesting too deep", withText (insertAfterRootTag (xml, repeated ("<x>", 100) + repeated ("</x>", 100))) },
    };

    for (const auto& c : cases)
    {
        VelmoraProcessor p;
        makeBaseline (p);
        // Taken after makeBaseline(), so a load that merely reset the processor to its defaults
        // would also be noticed.
        const auto before = snapshot (p);
        restore (p, c.block);
        EXPECT_EQ (snapshot (p), before) << c.what;
    }

    VelmoraProcessor p;
    makeBaseline (p);
    const auto before = snapshot (p);
    // The size of 100 claims that there is data, so a check for a zero size alone would not catch
    // this call.
    p.setStateInformation (nullptr, 100);
    EXPECT_EQ (snapshot (p), before) << "null data";
}

// A length that is too large is no reason to refuse a block as long as the text is whole. The
// field claims 1000 bytes more than the text and there is no closing zero, so the reader has to
// stop at the end of the block, 8 + xml.size() bytes.
TEST (SessionState, LengthFieldLongerThanTheBlockReadsWhatIsThere)
{
    const auto xml = blockText (wrap (*sourceStateXml()));
    VelmoraProcessor p;
    makeBaseline (p);
    restore (p, rawBlock (0x21324356, (juce::uint32) xml.size() + 1000, xml, false));
    expectValues (p, sourceValues);
    EXPECT_EQ (p.getPresetManager().getPresetName(), "Source");
}

// Each case edits a valid state tree; a rejected tree must leave the values, the name, the flag
// and the stored state exactly as they were.
struct TreeEdit
{
    const char* what;
    // Changes the tree in place. A std::function rather than a plain function pointer, because the
    // cases that remove a parameter capture its ID.
    std::function<void (juce::XmlElement&)> edit;
};

// The root must still have a child with this ID: paramChild() gives null for no match, and the
// result is used directly.
void setValue (juce::XmlElement& root, const char* id, const char* value) { paramChild (root, id)->setAttribute ("value", value); }

TEST (SessionState, RejectedTreesChangeNothing)
{
    // Many of these have a partner that is accepted elsewhere, and together they fix the limit:
    // versions 1 to 3 load but 0 and 4 do not, "input" takes 24 but not 24.1, "lowHz" 20 but not
    // 19.9, and "lowSlope" 4 but not 5. For steps, 0.0015 off is accepted and 0.003 off is
    // refused. 1e39 is a valid double but lies beyond the largest float, about 3.4e38.
    std::vector<TreeEdit> cases = {
        { "foreign root", [] (auto& r) { r.setTagName ("OtherPluginState"); } },
        { "schemaVersion 0", [] (auto& r) { r.setAttribute ("schemaVersion", "0"); } },
        { "schemaVersion 4", [] (auto& r) { r.setAttribute ("schemaVersion", "4"); } },
        { "schemaVersion text", [] (auto& r) { r.setAttribute ("schemaVersion", "three"); } },
        { "schemaVersion with a suffix", [] (auto& r) { r.setAttribute ("schemaVersion", "3rd"); } },
        { "schemaVersion empty", [] (auto& r) { r.setAttribute ("schemaVersion", ""); } },
        { "child without value", [] (auto& r) { paramChild (r, "lowSlope")->removeAttribute ("value"); } },
        { "empty value", [] (auto& r) { setValue (r, "speed", ""); } },
        { "blank value", [] (auto& r) { setValue (r, "speed", "   "); } },
        { "number with a unit", [] (auto& r) { setValue (r, "mudDb", "12dB"); } },
        { "trailing garbage", [] (auto& r) { setValue (r, "mudDb", "1.0 x"); } },
        { "two numbers", [] (auto& r) { setValue (r, "mudDb", "1 2"); } },
        { "NaN", [] (auto& r) { setValue (r, "input", "nan"); } },
        { "NaN capitals", [] (auto& r) { setValue (r, "input", "NaN"); } },
        { "infinity", [] (auto& r) { setValue (r, "highHz", "inf"); } },
        { "minus infinity", [] (auto& r) { setValue (r, "threshold", "-infinity"); } },
        { "too large for a float", [] (auto& r) { setValue (r, "highHz", "1e39"); } },
        { "above range", [] (auto& r) { setValue (r, "input", "24.1"); } },
        { "below range", [] (auto& r) { setValue (r, "threshold", "-80.1"); } },
        { "log range below start", [] (auto& r) { setValue (r, "lowHz", "19.9"); } },
        { "log range above end", [] (auto& r) { setValue (r, "mudHz", "5000.5"); } },
        { "choice one past the end", [] (auto& r) { setValue (r, "lowSlope", "5"); } },
        { "two-way choice index 2", [] (auto& r) { setValue (r, "gateMode", "2"); } },
        { "negative switch", [] (auto& r) { setValue (r, "eqOn", "-1"); } },
        { "switch at 0.5", [] (auto& r) { setValue (r, "gateOn", "0.5"); } },
        { "choice between two", [] (auto& r) { setValue (r, "highSlope", "1.5"); } },
        { "half a step", [] (auto& r) { setValue (r, "input", "0.05"); } },
        { "0.003 off the grid", [] (auto& r) { setValue (r, "reference", "440.003"); } },
    };

    // A state without any one of its sixteen parameters is refused as a whole.
    for (const auto* id : velmora::parameterIds)
        cases.push_back ({ id, [id] (auto& r) { r.removeChildElement (paramChild (r, id), true); } });

    for (const auto& c : cases)
    {
        // Built again for each case, since an edit alters the tree it is given.
        auto xml = sourceStateXml();
        c.edit (*xml);

        VelmoraProcessor p;
        makeBaseline (p);
        const auto before = snapshot (p);
        restore (p, wrap (*xml));
        EXPECT_EQ (snapshot (p), before) << c.what;

        // The preset path uses the same checks.
        EXPECT_FALSE (p.getPresetManager().applyStateTree (juce::ValueTree::fromXml (*xml), true)) << c.what;
        // The same snapshot serves twice: the refused restore left the baseline in place, so the
        // second attempt starts from it as well.
        EXPECT_EQ (snapshot (p), before) << c.what;
    }
}

TEST (SessionState, AcceptedTrees)
{
    struct Case
    {
        TreeEdit change;
        const char* expectedInput; // the value of "input" afterwards
    };
    // "-6.5" is the source's own "input", expected wherever the edit leaves that parameter alone.
    // The 0.0015 case expects 0, so a value close to a step has to end up on the step and not just
    // pass the check.
    const Case cases[] = {
        { { "no schemaVersion (version 1)", [] (auto& r) { r.removeAttribute ("schemaVersion"); } }, "-6.5" },
        { { "version 2", [] (auto& r) { r.setAttribute ("schemaVersion", "2"); } }, "-6.5" },
        { { "version 1", [] (auto& r) { r.setAttribute ("schemaVersion", "1"); } }, "-6.5" },
        { { "spaces around a value", [] (auto& r) { setValue (r, "input", "  -3.5 "); } }, "-3.5" },
        { { "exponent notation", [] (auto& r) { setValue (r, "input", "1.2e1"); } }, "12" },
        { { "within 0.002 of a step", [] (auto& r) { setValue (r, "input", "0.0015"); } }, "0" },
        { { "switch at 0.9995", [] (auto& r) { setValue (r, "gateOn", "0.9995"); } }, "-6.5" },
        { { "range ends", [] (auto& r) { setValue (r, "lowHz", "20"); setValue (r, "input", "24"); } }, "24" },
        { { "attributes and children in another order", [] (auto& r) {
               auto* first = r.getFirstChildElement();
               // False keeps the removed element alive so that it can be added again at the end;
               // true would delete it and leave the pointer dangling.
               r.removeChildElement (first, false);
               r.addChildElement (first);
               // Read before the removal, then set again, which places the attribute behind the
               // others.
               const auto version = r.getStringAttribute ("schemaVersion");
               r.removeAttribute ("schemaVersion");
               r.setAttribute ("schemaVersion", version);
           } },
          "-6.5" },
    };

    for (const auto& c : cases)
    {
        auto xml = sourceStateXml();
        c.change.edit (*xml);

        VelmoraProcessor p;
        makeBaseline (p);
        restore (p, wrap (*xml));
        EXPECT_FLOAT_EQ (testutil::plainValue (p, Param::input), juce::String (c.expectedInput).getFloatValue()) << c.change.what;
        // None of the edits touches "reference", so 432 instead of the baseline's 445.5 shows that
        // the rest of the tree was applied too.
        EXPECT_FLOAT_EQ (testutil::plainValue (p, Param::reference), 432.0f) << c.change.what;
        EXPECT_EQ (p.getPresetManager().getPresetName(), "Source") << c.change.what;
        // The baseline was dirty and named "Baseline", so both the name and the flag must come
        // from the tree.
        EXPECT_FALSE (p.getPresetManager().isPresetDirty()) << c.change.what;

        // The version written is 3 whichever accepted version was read.
        EXPECT_NE (writtenStateText (p).find ("schemaVersion=\"3\""), std::string::npos) << c.change.what;
    }
}

TEST (SessionState, LegacyEqFirstChildIsDroppedAndUnknownChildrenAreKept)
{
    auto xml = sourceStateXml();
    // Two of them, so that removing just the first match is not enough.
    for (int i = 0; i < 2; ++i)
    {
        auto* legacy = xml->createNewChildElement ("PARAM");
        legacy->setAttribute ("id", "eqFirst");
        // Would be refused as the value of a current parameter; the load succeeds only if this
        // child is left unchecked.
        legacy->setAttribute ("value", "banana");
    }
    auto* future = xml->createNewChildElement ("PARAM");
    future->setAttribute ("id", "futureKnob");
    // An unknown ID has no range to check against, so even this text must come through unchanged.
    future->setAttribute ("value", "not a number");
    xml->createNewChildElement ("Notes")->setAttribute ("text", "kept");
    // Replaces the 3 set by sourceStateXml(), so the last check below sees a version that was
    // really raised.
    xml->setAttribute ("schemaVersion", 2);

    VelmoraProcessor p;
    restore (p, wrap (*xml));
    expectValues (p, sourceValues);

    const auto text = writtenStateText (p);
    EXPECT_EQ (text.find ("eqFirst"), std::string::npos) << text;
    EXPECT_NE (text.find (R"(<PARAM id="futureKnob" value="not a number"/>)"), std::string::npos) << text;
    EXPECT_NE (text.find (R"(<Notes text="kept"/>)"), std::string::npos) << text;
    EXPECT_NE (text.find ("schemaVersion=\"3\""), std::string::npos) << text;
}

// Many legacy children and copies, interleaved with children to keep: all go in one pass (one by
// one, each removal searched the children again and the time grew with the square of the count).
TEST (SessionState, ManyLegacyChildrenAndCopiesAreDroppedInOrder)
{
    constexpr int rounds = 12000; // about 0.9 MB, within the size bound
    // Built as a tree: appending to an XML element walks all its children.
    auto state = juce::ValueTree::fromXml (*sourceStateXml());
    // setProperty returns the tree it was called on, which allows chaining. The lambda returns a
    // copy of that handle, which shares the same node and keeps it alive after the temporary is
    // gone.
    const auto child = [] (const char* type, const juce::Identifier& name, const juce::var& value)
    {
        return juce::ValueTree (type).setProperty (name, value, nullptr);
    };
    for (int i = 0; i < rounds; ++i)
    {
        state.appendChild (child ("PARAM", "id", "eqFirst"), nullptr);
        // Cycles through the IDs, 12000 / 16 = 750 copies of each. The originals stand ahead of
        // them in the tree, so a single "nan" that was checked or applied would make the test
        // fail.
        state.appendChild (child ("PARAM", "id", velmora::parameterIds[(std::size_t) i % numParams]).setProperty ("value", "nan", nullptr), nullptr);
        state.appendChild (child ("Kept", "n", i), nullptr);
    }

    VelmoraProcessor p;
    restore (p, wrap (*state.createXml()));
    expectValues (p, sourceValues);

    const auto written = p.parameters.copyState();
    // Of 16 + 3 * 12000 = 36016 children, 12016 must remain. The test stops here on a mismatch,
    // because the loops below index by these positions.
    ASSERT_EQ (written.getNumChildren(), (int) numParams + rounds);
    for (int i = 0; i < (int) numParams; ++i)
        EXPECT_EQ (written.getChild (i).getProperty ("id"), state.getChild (i).getProperty ("id"));
    // Stops at the first child out of place; one missing child would otherwise report thousands of
    // failures.
    for (int i = 0; i < rounds; ++i)
        ASSERT_EQ ((int) written.getChild ((int) numParams + i).getProperty ("n"), i);
}

// The framework's parameter state takes a value from every child with a parameter's ID, the last
// one winning, while only the first is checked: later copies must not slip an unchecked value in.
TEST (SessionState, OnlyTheFirstChildOfAParameterIsUsed)
{
    // Not a number, out of range, between two steps, and empty: values of these kinds are refused
    // when they stand in the first child.
    for (const char* sneaky : { "nan", "999", "0.05", "" })
    {
        auto xml = sourceStateXml();
        auto* copy = xml->createNewChildElement ("PARAM");
        copy->setAttribute ("id", "input");
        copy->setAttribute ("value", sneaky);
        // Has a parameter's ID under another element name and no value at all, so matching on the
        // element name alone would leave it in.
        auto* otherType = xml->createNewChildElement ("Other");
        otherType->setAttribute ("id", "threshold");

        VelmoraProcessor p;
        restore (p, wrap (*xml));
        expectValues (p, sourceValues);

        const auto text = writtenStateText (p);
        // When the first and the last match are at the same position, the ID occurs no more than
        // once.
        EXPECT_EQ (text.find ("id=\"input\""), text.rfind ("id=\"input\"")) << text;
        EXPECT_EQ (text.find ("id=\"threshold\""), text.rfind ("id=\"threshold\"")) << text;
    }
}

TEST (SessionState, StoredFlagIsRestoredAfterTheValues)
{
    // The type is spelled out because a list mixing string literals with nullptr has no single
    // type to deduce.
    for (const char* stored : std::initializer_list<const char*> { "1", "0", nullptr })
    {
        auto xml = sourceStateXml();
        if (stored != nullptr)
            xml->setAttribute ("presetDirty", stored);
        else
            xml->removeAttribute ("presetDirty");

        VelmoraProcessor p;
        // Starts at the opposite of the expected result, so a load that ignores the flag fails.
        // For "0" and for a missing attribute the flag must end up clear, although changing values
        // can set it, as makeBaseline() relies on.
        p.getPresetManager().setPresetDirty (stored == nullptr || juce::String (stored) == "0");
        restore (p, wrap (*xml));
        EXPECT_EQ (p.getPresetManager().isPresetDirty(), stored != nullptr && juce::String (stored) == "1") << (stored ? stored : "absent");
    }
}

// Trees built in memory may hold numbers rather than text.
TEST (SessionState, ValuesHeldAsNumbers)
{
    const auto treeWithInput = [] (const juce::var& value) {
        auto tree = juce::ValueTree::fromXml (*sourceStateXml());
        // The child is a handle to the node inside the tree, so setting the property on it edits
        // the tree that is returned. The value keeps its own type and is not turned into text.
        tree.getChildWithProperty ("id", "input").setProperty ("value", value, nullptr);
        return tree;
    };

    // An int, a 64-bit int and a double, all on a step of "input".
    for (const auto& value : { juce::var (2), juce::var ((juce::int64) -3), juce::var (4.5) })
    {
        VelmoraProcessor p;
        EXPECT_TRUE (p.getPresetManager().applyStateTree (treeWithInput (value), false)) << value.toString();
        EXPECT_FLOAT_EQ (testutil::plainValue (p, Param::input), (float) value);
    }

    // True would convert to 1, a legal "input", but a bool does not count as a number here. 4.55
    // lies halfway between two steps, which shows that numbers get the same grid check as text.
    for (const auto& value : { juce::var (true), juce::var (juce::Array<juce::var> { 1 }), juce::var (4.55), juce::var() })
    {
        VelmoraProcessor p;
        const auto before = snapshot (p);
        EXPECT_FALSE (p.getPresetManager().applyStateTree (treeWithInput (value), false)) << value.toString();
        EXPECT_EQ (snapshot (p), before);
    }

    VelmoraProcessor p;
    // A default-constructed ValueTree has no type and no children; it must be refused, not treated
    // as an empty state.
    EXPECT_FALSE (p.getPresetManager().applyStateTree ({}, false)) << "an invalid tree";
}
} // namespace
