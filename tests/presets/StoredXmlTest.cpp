#include "PresetTestSupport.h"

#include "core/presets/StoredXml.h"
#include "core/presets/Utf8Validation.h"

namespace
{
juce::String nested (int depth, const juce::String& open = "<a>", const juce::String& close = "</a>")
{
    return juce::String::repeatedString (open, depth) + juce::String::repeatedString (close, depth);
}

TEST (StoredXml, ParsesOrdinaryDocuments)
{
    const juce::String accepted[] = {
        "<a/>",
        "  <?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<a b=\"1\">\r\n  <c d='2'/>\r\n</a>\r\n",
        "<a b=\"&amp;&quot;&apos;&lt;&gt;&AMP;\">&#65;&#x42;&#1234567890;&#x10FFFF;<!-- <b> --><![CDATA[<c>]]></a>",
        "<a><!-- </a> --><b/></a>",
        nested (velmora::maxStoredXmlDepth),
        nested (velmora::maxStoredXmlDepth - 1, "<a x=\"</a>\" y='&lt;/a&gt;'>") + "<b/>",
        juce::String::repeatedString ("<a><b/></a>", 500),
        juce::String::fromUTF8 ("<a b=\"Cr\xc3\xa8me \xe2\x86\x92 \xf0\x9f\x8e\xb8\"/>"),
    };
    for (const auto& text : accepted)
        EXPECT_NE (velmora::parseStoredXml (text), nullptr) << text.substring (0, 200);
}

TEST (StoredXml, RefusesWhatTheParserCannotTakeSafely)
{
    const juce::String refused[] = {
        // An "&" is refused anywhere, also where the parser would not read it as a reference.
        "<a><!-- fish & chips --></a>",
        // Text that is not UTF-8, a truncated sequence at the very end included.
        juce::String (juce::CharPointer_UTF8 ("<a b=\"\xff\"/>")),
        juce::String (juce::CharPointer_UTF8 ("<a b=\"\xc3(\"/>")),
        juce::String (juce::CharPointer_UTF8 ("<a/>\xf0")),
        // A document type declaration, with or without entities.
        "<!DOCTYPE a><a/>",
        "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"<b/>\">]><a>&e;</a>",
        // A processing instruction after the declaration: in content and followed by text the
        // framework's parser never returns.
        "<a><?pi?>1</a>",
        "<?xml version=\"1.0\"?><?other?><a/>",
        "<?xml version=\"1.0\"",
        // References that are not well formed.
        "<a>&unknown;</a>",
        "<a>fish & chips</a>",
        "<a b=\"x&y\"/>",
        "<a>&<b/>;</a>",
        "<a>&#;</a>",
        "<a>&#x;</a>",
        "<a>&#1234567890123;</a>",
        "<a>&#x123456789;</a>",
        "<a>&#12a;</a>",
        // Too deep, also when the nesting hides behind markup the parser reads differently.
        nested (velmora::maxStoredXmlDepth + 1),
        nested (500, "<a <!-- /> -->>"),
        nested (500, "<a><!--</a>-->"),
        nested (500, "<a><![CDATA[</a>]]>"),
        nested (500, "<a x=\"/>\">"),
        "<r><x \">" + nested (500) + "\"></r>",
        "<r><x y>" + nested (500) + "</r>",
        nested (100000),
    };
    for (const auto& text : refused)
        EXPECT_EQ (velmora::parseStoredXml (text), nullptr) << text.substring (0, 200);
}

// The check is our own, not the framework's, whose own has let a lead byte followed by a
// non-continuation byte through in some versions.
TEST (StoredXml, Utf8IsCheckedStrictly)
{
    struct Case
    {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        { "", true },
        { "plain ASCII \x7f", true },
        { "\xc2\x80 \xdf\xbf", true },                   // two bytes, lowest and highest
        { "\xe0\xa0\x80 \xef\xbf\xbf", true },           // three bytes
        { "\xed\x9f\xbf \xee\x80\x80", true },           // either side of the surrogates
        { "\xf0\x90\x80\x80 \xf4\x8f\xbf\xbf", true },   // four bytes, up to U+10FFFF
        { "\xc3(", false },                                 // lead byte, then no continuation
        { "\xe2\x82(", false },
        { "\xf0\x9f\x8e(", false },
        { "\x80", false },                                  // continuation without a lead byte
        { "a\xbf", false },
        { "\xc3", false },                                  // truncated at the end
        { "\xe2\x82", false },
        { "\xf0\x9f\x8e", false },
        { "\xc0\xaf", false },                              // overlong "/"
        { "\xc1\xbf", false },
        { "\xe0\x9f\xbf", false },                          // overlong three-byte form
        { "\xf0\x8f\xbf\xbf", false },                      // overlong four-byte form
        { "\xed\xa0\x80", false },                          // surrogates
        { "\xed\xbf\xbf", false },
        { "\xf4\x90\x80\x80", false },                      // above U+10FFFF
        { "\xf5\x80\x80\x80", false },
        { "\xf8\x88\x80\x80\x80", false },                  // five- and six-byte forms
        { "\xfc\x84\x80\x80\x80\x80", false },
        { "\xfe", false },
        { "\xff", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::PrintToString (c.bytes));
        EXPECT_EQ (velmora::isStrictUtf8 (c.bytes.data(), c.bytes.size()), c.valid);

        const auto document = "<a b=\"" + c.bytes + "\"/>";
        // Copied byte for byte, as stored text reaches the parser.
        const juce::String text (juce::CharPointer_UTF8 (document.data()), juce::CharPointer_UTF8 (document.data() + document.size()));
        const auto parsed = velmora::parseStoredXml (text);
        EXPECT_EQ (parsed != nullptr, c.valid);
    }
}

// Depth counts elements that hold others; the innermost, empty one adds no level.
TEST (StoredXml, DeeplyNestedUnknownChildrenUpToTheLimitSurviveARestore)
{
    using namespace presettest;
    auto xml = sourceStateXml();
    auto* parent = xml.get();
    for (int level = 2; level <= velmora::maxStoredXmlDepth; ++level)
        parent = parent->createNewChildElement ("Nested");
    auto* leaf = parent->createNewChildElement ("Leaf");

    VelmoraProcessor p;
    restore (p, wrap (*xml));
    expectValues (p, sourceValues);
    EXPECT_NE (blockText (snapshot (p).block).find ("<Nested><Leaf/></Nested>"), std::string::npos);

    leaf->createNewChildElement ("OneTooMany");
    VelmoraProcessor q;
    makeBaseline (q);
    const auto before = snapshot (q);
    restore (q, wrap (*xml));
    EXPECT_EQ (snapshot (q), before);
}
} // namespace
