#include "../processor/VelmoraProcessor.h"
#include "StateTreeFormat.h"
#include "StoredXml.h"

// The session state the host stores with its project: the state tree as one line of XML inside
// the framework's binary wrapper (magic "VC2!", text length, text, closing zero byte).

void VelmoraProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    state.setProperty (velmora::statetree::schemaVersion, velmora::statetree::currentSchemaVersion, nullptr);
    state.setProperty (velmora::statetree::presetDirty, presetDirty.load(), nullptr);

    if (auto xml = velmora::createStoredXml (state))
        copyXmlToBinary (*xml, destData);
}

void VelmoraProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = velmora::readHostStateBlock (data, sizeInBytes))
        applyStateTree (juce::ValueTree::fromXml (*xml), false);
}
