#include "../processor/VelmoraProcessor.h"

void VelmoraProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    state.setProperty ("schemaVersion", 3, nullptr);
    state.setProperty ("presetDirty", presetDirty.load(), nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void VelmoraProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        applyStateTree (juce::ValueTree::fromXml (*xml), false);
}

bool VelmoraProcessor::applyStateTree (juce::ValueTree tree, bool)
{
    if (! tree.isValid() || ! tree.hasType (parameters.state.getType()))
        return false;

    const bool dirty = tree.getProperty ("presetDirty", false);
    parameters.replaceState (tree);
    presetDirty.exchange (dirty);
    return true;
}

juce::String VelmoraProcessor::getPresetName() const
{
    return parameters.state.getProperty ("presetName").toString();
}

void VelmoraProcessor::setPresetName (const juce::String& name)
{
    parameters.state.setProperty ("presetName", name, nullptr);
    presetDirty.exchange (false);
}
