/*
 * Connects the host to the audio path and the preset manager. Construction looks up each parameter
 * once and hands the raw value pointers to the audio path, so later reads need no search by ID. A
 * value change comes back through parameterChanged(), which passes it on as a possible last finite
 * value and marks the preset as changed. Saving state draws on those finite values wherever the
 * live one is NaN or infinite.
 */
#include "VelmoraProcessor.h"

#include "core/presets/StateTreeFormat.h"
#include "core/presets/StoredXml.h"

#include <cmath>

using velmora::Param;

VelmoraProcessor::VelmoraProcessor (EditorFactory factory)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, velmora::statetree::rootType, createParameterLayout()),
      editorFactory (std::move (factory))
{
    // Definition i has to belong to the Param with value i, because parameter() and getRawValue()
    // index these arrays by Param.
    for (size_t i = 0; i < velmora::numParameters; ++i)
    {
        const juce::String id (velmora::parameterDefinitions[i].id);
        parameterObjects[i] = parameters.getParameter (id);
        rawParameterValues[i] = parameters.getRawParameterValue (id);
    }
    // Comes before the listeners are added: connecting takes the current values as the last finite
    // ones and would replace any a listener had noted.
    connectParameterValues (rawParameterValues);

    for (auto* p : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            parameters.addParameterListener (ranged->getParameterID(), this);
}

VelmoraProcessor::~VelmoraProcessor()
{
    // The listener list belongs to parameters, which is destroyed only after this body, so this
    // object takes itself off the list first.
    for (auto* p : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            parameters.removeParameterListener (ranged->getParameterID(), this);

    release();
}

const juce::String VelmoraProcessor::getName() const { return VELMORA_PRODUCT_NAME; }

void VelmoraProcessor::prepareToPlay (double sampleRate, int)
{
    prepare (sampleRate);
    setLatencySamples (0);
}

void VelmoraProcessor::releaseResources()
{
    release();
}

void VelmoraProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, getTotalNumInputChannels());
}

double VelmoraProcessor::getTailLengthSeconds() const { return 0.0; }
bool VelmoraProcessor::acceptsMidi() const { return false; }
bool VelmoraProcessor::producesMidi() const { return false; }
juce::AudioProcessorEditor* VelmoraProcessor::createEditor() { return editorFactory != nullptr ? editorFactory (*this) : nullptr; }
bool VelmoraProcessor::hasEditor() const { return editorFactory != nullptr; }
int VelmoraProcessor::getNumPrograms() { return 1; }
int VelmoraProcessor::getCurrentProgram() { return 0; }
void VelmoraProcessor::setCurrentProgram (int) {}
const juce::String VelmoraProcessor::getProgramName (int) { return "Default"; }
void VelmoraProcessor::changeProgramName (int, const juce::String&) {}

bool VelmoraProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    // A mono input with a stereo output is refused, and the input count stays within the two
    // channels process() handles.
    return in == out && (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo());
}

void VelmoraProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    const auto index = velmora::parameterIndexOf (parameterID);
    if (index < velmora::numParameters)
        noteParameterValue (index, newValue);

    // Runs for every notification, those from resetToDefaults() included, which is why the reset
    // clears the flag afterwards if the values match.
    presetManager.markChanged();
}

void VelmoraProcessor::setParameterFromUi (Param param, float plainValue)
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
    if (const auto* d = velmora::findParameter (parameterID))
        setParameterFromUi (d->param, plainValue);
}

//==============================================================================
// The session state the host stores with its project: the state tree as one line of XML inside
// the framework's binary wrapper (magic "VC2!", text length, text, closing zero byte).

juce::ValueTree VelmoraProcessor::copyFiniteParameterState()
{
    auto state = parameters.copyState();

    // Each child is a handle to shared tree data, so setting a property on this by-value copy
    // changes state; copyState() has already separated state from the live tree.
    for (auto child : state)
    {
        const auto index = velmora::parameterIndexOf (child.getProperty (velmora::statetree::parameterId).toString());
        if (index >= velmora::numParameters)
            continue;

        const double value = child.getProperty (velmora::statetree::parameterValue);
        if (! std::isfinite (value))
            child.setProperty (velmora::statetree::parameterValue, lastFiniteValue (index), nullptr);
    }

    return state;
}

void VelmoraProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = presetManager.copyStateForWriting();
    // The version and the changed flag are added here because copyStateForWriting() also serves
    // preset files.
    state.setProperty (velmora::statetree::schemaVersion, velmora::statetree::currentSchemaVersion, nullptr);
    state.setProperty (velmora::statetree::presetDirty, presetManager.isPresetDirty(), nullptr);

    if (auto xml = velmora::createStoredXml (state))
        copyXmlToBinary (*xml, destData);
}

void VelmoraProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A block that yields no XML leaves the settings as they are. A tree that is refused does too,
    // and the result is dropped because this callback returns nothing to the host.
    if (auto xml = velmora::readHostStateBlock (data, sizeInBytes))
        presetManager.applyStateTree (juce::ValueTree::fromXml (*xml), false);
}
