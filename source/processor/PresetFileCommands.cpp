#include "core/presets/PresetLibrary.h"
#include "PresetManager.h"

// The file side of the preset strip's Save, Rename and Delete.

namespace velmora
{
const char* const PresetManager::Reasons::loadFailed = "Could not load this preset. Your settings have been kept.";
const char* const PresetManager::Reasons::saveFailed = "Could not save this preset. Check that the preset folder is writable.";
const char* const PresetManager::Reasons::folderFailed = "Could not create the user preset folder.";
namespace
{
// The texts that state the name rules, with the length limit the rules themselves use.
const juce::String lengthRule = "1-" + juce::String (maxPresetNameLength) + " characters";
const juce::String saveNameRefusedText =
    "Use " + lengthRule + " and avoid reserved names or filename characters such as / \\ : * ? < > |.";
const juce::String renameNameRefusedText = "Choose a valid preset name of " + lengthRule + ".";
} // namespace

const char* const PresetManager::Reasons::saveNameRefused = saveNameRefusedText.toRawUTF8();
const char* const PresetManager::Reasons::renameNameRefused = renameNameRefusedText.toRawUTF8();
const char* const PresetManager::Reasons::nameInUse = "That name is already in use. Choose a different name.";
const char* const PresetManager::Reasons::renameFailed = "Could not rename this preset.";
const char* const PresetManager::Reasons::deleteFailed = "Could not delete this preset.";

namespace
{
// The first listed preset whose name equals the name without regard to letter case, or File().
juce::File findListedPreset (const juce::File& folder, const juce::String& name)
{
    for (const auto& file : listPresetFiles (folder))
        if (file.getFileNameWithoutExtension().equalsIgnoreCase (name))
            return file;

    return {};
}
} // namespace

juce::Result PresetManager::chooseSaveTarget (const juce::File& folder, const juce::String& name, juce::File& target) const
{
    if (folder.createDirectory().failed())
        return juce::Result::fail (Reasons::folderFailed);

    target = presetFileFor (folder, name);
    if (target == juce::File())
        return juce::Result::fail (Reasons::saveNameRefused);

    if (const auto listed = findListedPreset (folder, name); listed != juce::File())
        target = listed;

    return juce::Result::ok();
}

juce::Result PresetManager::checkNewName (const juce::File& file, const juce::String& typedName) const
{
    const auto name = validatePresetName (typedName);
    if (name.isEmpty())
        return juce::Result::fail (Reasons::renameNameRefused);

    if (name == file.getFileNameWithoutExtension())
        return juce::Result::ok();

    const auto folder = file.getParentDirectory();
    const auto target = presetFileFor (folder, name);
    if (target == juce::File())
        return juce::Result::fail (Reasons::renameNameRefused);

    // A name differing only in letter case counts as taken, the preset's own included. Moving
    // would also replace whatever holds the target path, so an unlisted entry there counts too.
    if (findListedPreset (folder, name) != juce::File() || target.exists())
        return juce::Result::fail (Reasons::nameInUse);

    return juce::Result::ok();
}

juce::Result PresetManager::renamePresetFile (const juce::File& file, const juce::String& typedName)
{
    if (auto check = checkNewName (file, typedName); check.failed())
        return check;

    const auto name = validatePresetName (typedName);
    if (name == file.getFileNameWithoutExtension())
        return juce::Result::ok();

    if (! file.moveFileTo (presetFileFor (file.getParentDirectory(), name)))
        return juce::Result::fail (Reasons::renameFailed);

    // The same settings under a new name: a changed preset stays marked as changed.
    renamePreset (name);
    return juce::Result::ok();
}

juce::Result PresetManager::deletePresetFile (const juce::File& file)
{
    if (! file.deleteFile())
        return juce::Result::fail (Reasons::deleteFailed);

    setPresetName ({});
    return juce::Result::ok();
}
} // namespace velmora
