#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <memory>

// The XML of a stored state, a host's session block or a preset file: written for any reader, and
// read as outside data.
namespace velmora
{
// Largest stored state text accepted, a session state's or a preset file's: far above any state
// we write (about 1.5 KB, more only with unknown children carried along) and small enough to read
// and parse at once.
constexpr std::size_t maxStoredStateBytes = 1 << 20;

// Deepest element nesting a stored state may have; the state itself is two levels deep.
constexpr int maxStoredXmlDepth = 64;

// The state tree as XML, with every number written as formatNumberText writes it: the same text
// as the framework's own conversion, but independent of the locale.
std::unique_ptr<juce::XmlElement> createStoredXml (const juce::ValueTree& state);

// Parses the text with the framework's XML parser after refusing what that parser cannot take
// safely, none of which occurs in a state we write:
// - text longer than maxStoredStateBytes;
// - text that is not valid UTF-8 (checked strictly: overlong forms, surrogates and truncated
//   sequences are refused too);
// - a document type declaration: its entities expand into text and markup and may name files;
// - a processing instruction other than the leading XML declaration: one inside an element and
//   followed by text sends the parser into an endless loop;
// - an "&" that does not start a well-formed character or standard entity reference: the parser
//   reads an unknown one up to the next ";" wherever that is, and parses it as markup when it
//   starts with "<";
// - elements nested deeper than maxStoredXmlDepth: the parser recurses once per level and would
//   run out of stack.
std::unique_ptr<juce::XmlElement> parseStoredXml (const juce::String& text);

// The XML inside a session-state block: accepted only when the block is longer than 8 bytes,
// starts with the magic "VC2!" and has a text length that is non-zero with its top bit clear;
// the text is the smaller of that length and the bytes that follow the header. These are the
// framework's getXmlFromBinary rules; a text longer than maxStoredStateBytes is refused before it
// is copied, and the text then goes through parseStoredXml.
std::unique_ptr<juce::XmlElement> readHostStateBlock (const void* data, int sizeInBytes);
} // namespace velmora
