#include "../processor/VelmoraProcessor.h"
#include "StateTreeFormat.h"
#include "StoredXml.h"

#include <cmath>

// The session state the host stores with its project: the state tree as one line of XML inside
// the framework's binary wrapper (magic "VC2!", text length, text, closing zero byte).

namespace
{
// The name goes where earlier versions kept it in the live tree: in the place a restored session
// gave it, or else first; absent while nothing has named the settings.
void putPresetName (juce::ValueTree& state, const velmora::CurrentPreset::Snapshot& preset)
{
    const juce::Identifier key (velmora::statetree::presetName);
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

juce::ValueTree VelmoraProcessor::copyStateForWriting()
{
    auto state = parameters.copyState();
    putPresetName (state, currentPreset.snapshot());

    for (auto child : state)
    {
        const auto index = velmora::parameterIndexOf (child.getProperty (velmora::statetree::parameterId).toString());
        if (index >= velmora::numParameters)
            continue;

        const double value = child.getProperty (velmora::statetree::parameterValue);
        if (! std::isfinite (value))
            child.setProperty (velmora::statetree::parameterValue, finiteValues.lastFinite (index), nullptr);
    }

    return state;
}

void VelmoraProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = copyStateForWriting();
    state.setProperty (velmora::statetree::schemaVersion, velmora::statetree::currentSchemaVersion, nullptr);
    state.setProperty (velmora::statetree::presetDirty, isPresetDirty(), nullptr);

    if (auto xml = velmora::createStoredXml (state))
        copyXmlToBinary (*xml, destData);
}

void VelmoraProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = velmora::readHostStateBlock (data, sizeInBytes))
        applyStateTree (juce::ValueTree::fromXml (*xml), false);
}
