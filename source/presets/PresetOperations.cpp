/*
 * Loads, saves and resets presets and takes single parameter edits from the interface. Load, save
 * and reset end by naming the preset, which also clears the changed flag; a failed load or save
 * returns before that and leaves both as they were. Values are set normalised to 0..1, between a
 * begin and an end gesture, so the host sees each as one complete edit.
 */
#include "../processor/VelmoraProcessor.h"
#include "PresetLibrary.h"
#include "StateTreeFormat.h"

#include <cmath>

void VelmoraProcessor::setPresetName (const juce::String& name)
{
    currentPreset.setName (name);
}

void VelmoraProcessor::renamePreset (const juce::String& name)
{
    currentPreset.rename (name);
}

bool VelmoraProcessor::loadPresetFile (const juce::File& file)
{
    const auto xml = velmora::readPresetFile (file);
    if (xml == nullptr || ! applyStateTree (juce::ValueTree::fromXml (*xml), true))
        return false;

    // A preset is known by its file name, whatever name is stored inside it.
    setPresetName (file.getFileNameWithoutExtension());
    return true;
}

bool VelmoraProcessor::savePresetFile (const juce::File& file)
{
    if (! velmora::writePresetFile (copyStateForWriting(), file))
        return false;

    setPresetName (file.getFileNameWithoutExtension());
    return true;
}

void VelmoraProcessor::resetToDefaults()
{
    for (auto* p : getParameters())
    {
        p->beginChangeGesture();
        p->setValueNotifyingHost (p->getDefaultValue());
        p->endChangeGesture();
    }

    // Comes last because the parameter listener marks the settings changed while the defaults are
    // being set; an empty name means no preset.
    currentPreset.setName ({});
}

void VelmoraProcessor::setParameterFromUi (velmora::Param param, float plainValue)
{
    // A non-finite value would reach the audio path as a NaN gain or frequency.
    if (! std::isfinite (plainValue))
        return;

    auto& p = parameter (param);
    p.beginChangeGesture();
    p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    p.endChangeGesture();
}

void VelmoraProcessor::setParameterFromUi (const juce::String& parameterID, float plainValue)
{
    // An ID that matches no parameter is ignored.
    if (const auto* d = velmora::findParameter (parameterID))
        setParameterFromUi (d->param, plainValue);
}
