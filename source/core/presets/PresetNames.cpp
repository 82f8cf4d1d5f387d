#include "PresetLibrary.h"

namespace velmora
{
namespace
{
// The characters the framework's createLegalFileName removes.
constexpr const char* forbiddenFileNameCharacters = "\"#@,;:<>*^|?\\/";

bool containsControlCharacter (const juce::String& name)
{
    for (auto c : name)
        if (c < 0x20)
            return true;

    return false;
}

// Windows refuses these as file names whatever the extension.
bool isReservedDeviceName (const juce::String& name)
{
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).toUpperCase();

    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return true;

    return stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT")) && stem[3] >= '1' && stem[3] <= '9';
}
} // namespace

juce::String validatePresetName (const juce::String& candidate)
{
    const auto name = candidate.trim();

    if (name.isEmpty() || name.length() > maxPresetNameLength)
        return {};

    if (name.containsAnyOf (forbiddenFileNameCharacters) || containsControlCharacter (name))
        return {};

    // Also refuses "." and "..".
    if (name.endsWithChar ('.'))
        return {};

    if (isReservedDeviceName (name))
        return {};

    return name;
}

juce::File presetFileFor (const juce::File& folder, const juce::String& name)
{
    if (folder == juce::File() || validatePresetName (name).isEmpty())
        return {};

    // Built as a path rather than with getChildFile, which would read a leading "~" as the home
    // folder and so leave the preset folder.
    const juce::File file (folder.getFullPathName() + juce::File::getSeparatorString() + name + presetFileExtension);

    if (file.getParentDirectory() != folder || file.getFileName() != name + presetFileExtension)
        return {};

    return file;
}
} // namespace velmora
