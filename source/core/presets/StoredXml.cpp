#include "StoredXml.h"

#include "NumberText.h"
#include "Utf8Validation.h"

#include <algorithm>
#include <cstring>

namespace velmora
{
namespace
{
constexpr juce::uint32 hostBlockMagic = 0x21324356; // "VC2!" little-endian
constexpr int hostBlockHeaderSize = 8;

using Text = juce::String::CharPointerType;

bool startsWith (Text t, const char* prefix)
{
    return t.compareUpTo (juce::CharPointer_ASCII (prefix), (int) std::strlen (prefix)) == 0;
}

// Moves t past the next occurrence of the terminator; false when there is none.
bool skipPast (Text& t, const char* terminator)
{
    const auto index = t.indexOf (juce::CharPointer_ASCII (terminator));
    if (index < 0)
        return false;

    t += index + (int) std::strlen (terminator);
    return true;
}

bool hasOnlyLeadingDeclaration (const juce::String& text)
{
    auto t = text.getCharPointer().findEndOfWhitespace();
    if (startsWith (t, "<?") && ! skipPast (t, "?>"))
        return false;

    return t.indexOf (juce::CharPointer_ASCII ("<?")) < 0;
}

// t points just after an "&".
bool isWellFormedReference (Text t)
{
    for (const char* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        if (t.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (name), (int) std::strlen (name)) == 0)
            return true;

    if (*t != '#')
        return false;

    ++t;
    const bool hex = *t == 'x' || *t == 'X';
    if (hex)
        ++t;

    // The parser's own limits: at most 8 hex or 12 decimal digits.
    int digits = 0;
    for (; hex ? juce::CharacterFunctions::getHexDigitValue (*t) >= 0 : juce::CharacterFunctions::isDigit (*t); ++t)
        if (++digits > (hex ? 8 : 12))
            return false;

    return digits > 0 && *t == ';';
}

bool hasOnlyWellFormedReferences (const juce::String& text)
{
    for (auto t = text.getCharPointer(); ! t.isEmpty(); ++t)
        if (*t == '&' && ! isWellFormedReference (t + 1))
            return false;

    return true;
}

// Follows the framework parser's reading of markup to find how deep it would recurse: start tags
// with their names, attributes and quoted values, comments wherever it skips white space, CDATA
// sections and end tags. Where the two could differ on malformed text it counts an extra level
// rather than one too few.
class NestingScan
{
public:
    explicit NestingScan (const juce::String& text) : t (text.getCharPointer()) {}

    bool staysWithin (int maxDepth)
    {
        int depth = 0;

        while (! t.isEmpty())
        {
            if (*t != '<')
            {
                ++t;
            }
            else if (startsWith (t, "<!--"))
            {
                if (! skipPast (t, "-->"))
                    return true;
            }
            else if (startsWith (t, "<![CDATA["))
            {
                if (! skipPast (t, "]]>"))
                    return true;
            }
            else if (startsWith (t, "</"))
            {
                if (! skipPast (t, ">"))
                    return true;
                depth = std::max (0, depth - 1);
            }
            else
            {
                ++t;
                const auto tag = readStartTag();
                if (tag == Tag::endOfText)
                    return true;
                if (tag == Tag::opens && ++depth > maxDepth)
                    return false;
            }
        }

        return true;
    }

private:
    enum class Tag { opens, empty, malformed, endOfText };

    static bool isNameCharacter (juce::juce_wchar c)
    {
        if (c < 160)
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':' || c == '.';

        return juce::CharacterFunctions::isLetterOrDigit (c);
    }

    void skipName()
    {
        while (isNameCharacter (*t))
            ++t;
    }

    // White space and comments; false at the end of the text or in an unterminated comment.
    bool skipSpaceAndComments()
    {
        for (;;)
        {
            t = t.findEndOfWhitespace();
            if (t.isEmpty())
                return false;
            if (! startsWith (t, "<!--"))
                return true;
            if (! skipPast (t, "-->"))
                return false;
        }
    }

    // t points just after the "<".
    Tag readStartTag()
    {
        if (! isNameCharacter (*t))
        {
            if (! skipSpaceAndComments())
                return Tag::endOfText;
            if (! isNameCharacter (*t))
                return Tag::malformed;
        }
        skipName();

        for (;;)
        {
            if (! skipSpaceAndComments())
                return Tag::endOfText;

            const auto c = *t;
            if (c == '/' && t[1] == '>')
            {
                t += 2;
                return Tag::empty;
            }
            if (c == '>')
            {
                ++t;
                return Tag::opens;
            }
            if (! isNameCharacter (c))
                return Tag::malformed;

            skipName();
            if (! skipSpaceAndComments())
                return Tag::endOfText;
            if (*t != '=')
            {
                ++t; // the parser consumes the character it expected to be "="
                return Tag::malformed;
            }
            ++t;
            if (! skipSpaceAndComments())
                return Tag::endOfText;

            const auto quote = *t;
            if (quote != '"' && quote != '\'')
                return Tag::malformed;
            ++t;
            const auto end = t.indexOf (quote);
            if (end < 0)
                return Tag::endOfText;
            t += end + 1;
        }
    }

    Text t;
};

// Numbers held as doubles (parameter values) become text; whole numbers and booleans already
// convert without regard to the locale.
void writeNumbersAsText (juce::ValueTree tree)
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        const auto& value = tree.getProperty (name);
        if (value.isDouble())
            tree.setProperty (name, juce::String (formatNumberText ((double) value)), nullptr);
    }

    for (auto child : tree)
        writeNumbersAsText (child);
}
} // namespace

std::unique_ptr<juce::XmlElement> createStoredXml (const juce::ValueTree& state)
{
    const auto copy = state.createCopy();
    writeNumbersAsText (copy);
    return copy.createXml();
}

std::unique_ptr<juce::XmlElement> parseStoredXml (const juce::String& text)
{
    // Checked first: the framework's string walking trusts every lead byte and would step past the
    // end of the text on a truncated sequence.
    const char* const raw = text.toRawUTF8();
    const auto size = std::strlen (raw);
    if (size > maxStoredStateBytes || ! isStrictUtf8 (raw, size))
        return nullptr;

    if (text.contains ("<!DOCTYPE") || ! hasOnlyLeadingDeclaration (text) || ! hasOnlyWellFormedReferences (text)
        || ! NestingScan (text).staysWithin (maxStoredXmlDepth))
        return nullptr;

    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> readHostStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= hostBlockHeaderSize)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != hostBlockMagic)
        return nullptr;

    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length == 0 || (length & 0x80000000u) != 0)
        return nullptr;

    const auto textSize = (int) juce::jmin (length, (juce::uint32) (sizeInBytes - hostBlockHeaderSize));
    if ((std::size_t) textSize > maxStoredStateBytes)
        return nullptr;

    const auto* text = bytes + hostBlockHeaderSize;
    return parseStoredXml (juce::String (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (text + textSize)));
}
} // namespace velmora
