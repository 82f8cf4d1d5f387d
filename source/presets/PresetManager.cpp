#include "PresetManager.h"
#include "PresetLibrary.h"
#include "StateTreeFormat.h"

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

    // A preset is known by its file name, whatever name is stored inside it.
    setPresetName (file.getFileNameWithoutExtension());
    return juce::Result::ok();
}

juce::Result PresetManager::savePresetFile (const juce::File& file)
{
    if (! writePresetFile (copyStateForWriting(), file))
        return juce::Result::fail (Reasons::saveFailed);

    setPresetName (file.getFileNameWithoutExtension());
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

    setPresetName ({});
}
} // namespace velmora
