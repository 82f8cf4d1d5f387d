#pragma once

#include "core/presets/CurrentPreset.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace velmora
{
// Everything about presets that outlives an editor: the current preset's name and changed flag,
// the state written into sessions and preset files, and the file operations behind the preset
// strip. Each file operation returns the reason it failed as the text the dialog shows, and
// leaves the parameters, the name, the flag and the files as they were when it fails.
//
// Name and flag may be read from any thread (see CurrentPreset); the operations that change
// parameters or files run on the message thread.
class PresetManager
{
public:
    // The parameters whose values presets and sessions carry. finiteParameterState returns a copy
    // of their state in which every value is finite.
    PresetManager (juce::AudioProcessorValueTreeState& parameters,
                   std::function<juce::ValueTree()> finiteParameterState);

    //==============================================================================
    juce::String getPresetName() const { return current.getName(); }
    bool isPresetDirty() const noexcept { return current.isDirty(); }
    void setPresetDirty (bool dirty) noexcept { current.setDirty (dirty); }

    // Real-time safe: the parameter listener calls it on whichever thread changed a value.
    void markChanged() noexcept { current.markChanged(); }

    // A new current name (after a load, a save, a delete or a reset) starts unchanged.
    void setPresetName (const juce::String& name) { current.setName (name); }

    // The same settings under another name: the changed flag stays as it is.
    void renamePreset (const juce::String& name) { current.rename (name); }

    //==============================================================================
    // The parameter state with the current preset's name, every value finite.
    juce::ValueTree copyStateForWriting() const;

    // Applies a stored state tree whole or not at all; false when it is refused. A preset sets
    // each parameter as a user edit; a session also restores the stored name and flag.
    bool applyStateTree (juce::ValueTree tree, bool asPreset);

    //==============================================================================
    // The file's values become the settings and its base name the current preset.
    juce::Result loadPresetFile (const juce::File& file);

    // Writes the settings as a preset file, which then becomes the current preset.
    juce::Result savePresetFile (const juce::File& file);

    // Every parameter back to its default, no current preset.
    void resetToDefaults();

    // Where saving under the name writes, creating the folder (and its parents) when missing.
    // An existing preset whose name differs only in letter case is the target, so its file keeps
    // its spelling. The name is used as given; the caller has validated it.
    juce::Result chooseSaveTarget (const juce::File& folder, const juce::String& name, juce::File& target) const;

    // Whether the preset file may take the typed name: an acceptable name not used by another
    // preset in the folder, in any letter case (the file's own name in another case included).
    // The file's own name, spelled identically, is accepted.
    juce::Result checkNewName (const juce::File& file, const juce::String& typedName) const;

    // Gives the preset file the typed name (checked as above). Renaming the current preset keeps
    // it current, changed or not. The same name, spelled identically, changes nothing.
    juce::Result renamePresetFile (const juce::File& file, const juce::String& typedName);

    // Deletes the preset file; the settings stay, and when it was the current preset there is
    // none afterwards. A file that is already gone counts as deleted.
    juce::Result deletePresetFile (const juce::File& file);

    //==============================================================================
    // The texts the dialog shows for each failure.
    struct Reasons
    {
        static const char* const loadFailed;
        static const char* const saveFailed;
        static const char* const folderFailed;
        static const char* const saveNameRefused;
        static const char* const renameNameRefused;
        static const char* const nameInUse;
        static const char* const renameFailed;
        static const char* const deleteFailed;
    };

private:
    // Gives the settings a name, and clears the changed flag if every parameter holds the
    // normalised value targetOf gives it and nothing has changed since the mark. A host may
    // automate while a preset is applied: a change that lands after a parameter was set leaves it
    // changed.
    void nameAppliedSettings (const juce::String& name, CurrentPreset::ChangeMark mark,
                              const std::function<float (const juce::RangedAudioParameter&)>& targetOf);

    juce::AudioProcessorValueTreeState& parameters;
    std::function<juce::ValueTree()> finiteParameterState;
    CurrentPreset current;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
} // namespace velmora
