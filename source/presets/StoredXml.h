#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reading the XML of a stored state: a host's session block or a preset file, both outside data.
namespace velmora
{
// Deepest element nesting a stored state may have; the state itself is two levels deep.
constexpr int maxStoredXmlDepth = 64;

// Parses the text with the framework's XML parser after refusing what that parser cannot take
// safely, none of which occurs in a state we write:
// - text that is not valid UTF-8;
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
// framework's getXmlFromBinary rules; the text then goes through parseStoredXml.
std::unique_ptr<juce::XmlElement> readHostStateBlock (const void* data, int sizeInBytes);
} // namespace velmora
