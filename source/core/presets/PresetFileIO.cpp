#include "PresetLibrary.h"
#include "StateTreeFormat.h"
#include "StoredFiles.h"
#include "StoredXml.h"

namespace velmora
{
namespace
{
// Writes the text to a temporary file beside the target and moves it over the target, like the
// framework's replaceWithText, but only after checking that every byte reached the temporary
// file: replaceWithText ignores a failed or short write (a full disk) and would then put a
// truncated preset in place of the existing one.
bool replaceFileWithText (const juce::File& target, const juce::String& text)
{
    // A folder in the target's place stays: on Windows the framework's replace would move the
    // temporary file over the folder, and the folder with everything in it would be gone.
    if (target.isDirectory())
        return false;

    const auto temp = makeTemporaryFileBeside (target);
    juce::int64 bytesWritten = 0;

    {
        juce::FileOutputStream out (temp->getFile());
        if (out.failedToOpen())
            return false;

        if (! out.writeText (text, false, false, "\r\n"))
            return false;

        out.flush();
        if (out.getStatus().failed())
            return false;

        bytesWritten = out.getPosition();
    }

    if (temp->getFile().getSize() != bytesWritten)
        return false;

    return temp->overwriteTargetFileWithTemporary();
}

// The file's text as the framework's file reading decodes it (a UTF-16 file by its byte-order
// mark, a UTF-8 byte-order mark skipped), except that other bytes are always taken as UTF-8, so
// that text that is not UTF-8 is refused by the parser instead of being read as another encoding.
juce::String decodeStoredText (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();

    if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data) || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data)))
        return juce::String::createStringFromData (data, (int) size);

    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (data))
    {
        data += 3;
        size -= 3;
    }

    // The bytes are copied as they are; parseStoredXml checks them.
    return juce::String (juce::CharPointer_UTF8 (data), juce::CharPointer_UTF8 (data + size));
}
} // namespace

bool writePresetFile (const juce::ValueTree& state, const juce::File& target)
{
    auto tree = state.createCopy();
    tree.setProperty (statetree::schemaVersion, statetree::currentSchemaVersion, nullptr);
    tree.setProperty (statetree::presetName, target.getFileNameWithoutExtension(), nullptr);
    tree.setProperty (statetree::presetDirty, false, nullptr);

    const auto xml = createStoredXml (tree);
    if (xml == nullptr)
        return false;

    return replaceFileWithText (target, xml->toString());
}

std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file)
{
    // Only a regular file of a sensible size is read at all: a huge or sparse file would be read
    // into memory whole, a FIFO would block and a device would never end.
    const auto bytes = readRegularFile (file, maxStoredStateBytes);
    if (! bytes.has_value())
        return nullptr;

    // Parsed from text rather than through the framework's file parser, which would resolve a
    // document's external entities relative to the preset and so read other files.
    return parseStoredXml (decodeStoredText (*bytes));
}
} // namespace velmora
