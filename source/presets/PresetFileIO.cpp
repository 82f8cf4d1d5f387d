#include "PresetLibrary.h"
#include "StateTreeFormat.h"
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
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    juce::int64 bytesWritten = 0;

    {
        juce::FileOutputStream out (temp.getFile());
        if (out.failedToOpen())
            return false;

        if (! out.writeText (text, false, false, "\r\n"))
            return false;

        out.flush();
        if (out.getStatus().failed())
            return false;

        bytesWritten = out.getPosition();
    }

    if (temp.getFile().getSize() != bytesWritten)
        return false;

    return temp.overwriteTargetFileWithTemporary();
}
} // namespace

bool writePresetFile (const juce::ValueTree& state, const juce::File& target)
{
    auto tree = state.createCopy();
    tree.setProperty (statetree::schemaVersion, statetree::currentSchemaVersion, nullptr);
    tree.setProperty (statetree::presetName, target.getFileNameWithoutExtension(), nullptr);
    tree.setProperty (statetree::presetDirty, false, nullptr);

    const auto xml = tree.createXml();
    if (xml == nullptr)
        return false;

    return replaceFileWithText (target, xml->toString());
}

std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return nullptr;

    // Parsed from text rather than through the framework's file parser, which would resolve a
    // document's external entities relative to the preset and so read other files.
    return parseStoredXml (file.loadFileAsString());
}
} // namespace velmora
