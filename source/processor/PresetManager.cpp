#include "PresetManager.h"
#include "core/presets/PresetLibrary.h"
#include "core/presets/StateTreeFormat.h"

#include <cmath>

namespace velmora
{
namespace
{
// The name goes where earlier versions kept it in the live tree: in the place a restored session
// gave it, or else first; absent while nothing has named the settings.
void putPresetName (juce::ValueTree& state, const CurrentPreset::Snapshot& preset)
{
    const juce::Identifier key (statetree::presetName);
    if (! preset.named)
    {
        state.removeProperty (key, nullptr);
        return;
    }

    if (! state.hasProperty (key))
    {
        juce::ValueTree others (state.getType());
        others.copyPropertiesFrom (state, nullptr);
        state.removeAllProperties (nullptr);
        state.setProperty (key, preset.name, nullptr);
        for (int i = 0; i < others.getNumProperties(); ++i)
            state.setProperty (others.getPropertyName (i), others.getProperty (others.getPropertyName (i)), nullptr);
        return;
    }

    state.setProperty (key, preset.name, nullptr);
}
} // namespace

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parametersToUse,
                              std::function<juce::ValueTree()> finiteState)
    : parameters (parametersToUse), finiteParameterState (std::move (finiteState))
{
}

juce::ValueTree PresetManager::copyStateForWriting() const
{
    auto state = finiteParameterState();
    putPresetName (state, current.snapshot());
    return state;
}

juce::Result PresetManager::loadPresetFile (const juce::File& file)
{
    const auto xml = readPresetFile (file);
    if (xml == nullptr || ! applyStateTree (juce::ValueTree::fromXml (*xml), true))
        return juce::Result::fail (Reasons::loadFailed);

    // A preset is known by its file name, whatever name is stored inside it. The changed flag is
    // as applying the file left it.
    renamePreset (file.getFileNameWithoutExtension());
    return juce::Result::ok();
}

juce::Result PresetManager::savePresetFile (const juce::File& file)
{
    // A change after the copy is not in the file, so it keeps the preset marked as changed.
    const auto mark = current.changeMark();
    if (! writePresetFile (copyStateForWriting(), file))
        return juce::Result::fail (Reasons::saveFailed);

    current.rename (file.getFileNameWithoutExtension());
    current.clearIfUnchangedSince (mark);
    return juce::Result::ok();
}

void PresetManager::resetToDefaults()
{
    for (auto* p : parameters.processor.getParameters())
    {
        p->beginChangeGesture();
        p->setValueNotifyingHost (p->getDefaultValue());
        p->endChangeGesture();
    }

    nameAppliedSettings ({}, current.changeMark(), [] (const juce::RangedAudioParameter& p) { return p.getDefaultValue(); });
}

void PresetManager::nameAppliedSettings (const juce::String& name, CurrentPreset::ChangeMark mark,
                                         const std::function<float (const juce::RangedAudioParameter&)>& targetOf)
{
    // The mark comes first: a change after it fails the clear, one before it shows in the values.
    bool applied = true;
    for (auto* p : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            applied = applied && std::abs (ranged->getValue() - targetOf (*ranged)) <= 1.0e-6f;

    current.rename (name);
    if (applied)
        current.clearIfUnchangedSince (mark);
}
} // namespace velmora
