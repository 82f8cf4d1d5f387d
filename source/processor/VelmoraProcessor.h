#pragma once

#include "dsp/ChainEngine.h"
#include "dsp/ChainSettings.h"
#include "presets/PresetManager.h"
#include "tuner/TunerCapture.h"
#include "tuner/TunerWorker.h"
#include "FiniteParameterValues.h"
#include "ParameterDefinitions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

class VelmoraProcessor : public juce::AudioProcessor, public juce::AudioProcessorValueTreeState::Listener
{
public:
    VelmoraProcessor();
    ~VelmoraProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    //==============================================================================
    // Snapshot of the raw parameter values for one block (audio thread) or a prepare.
    velmora::ChainSettings readSettings() noexcept;
    // The parameter object itself, for attachments, hosts' notifications and tests.
    juce::RangedAudioParameter& parameter (velmora::Param p) const noexcept { return *parameterObjects[velmora::indexOf (p)]; }
    float getRawValue (velmora::Param p) const noexcept { return rawParameterValues[velmora::indexOf (p)]->load(); }

    // The raw value as the audio path uses it: the last finite value when the raw one is not.
    float getFiniteValue (velmora::Param p) noexcept
    {
        return finiteValues.read (velmora::indexOf (p), getRawValue (p));
    }

    // The current preset, the state written into sessions and preset files, and the preset
    // file operations.
    velmora::PresetManager& getPresetManager() noexcept { return presetManager; }
    const velmora::PresetManager& getPresetManager() const noexcept { return presetManager; }

    // Sets a parameter to a plain value as a user edit (one gesture); a non-finite value is ignored.
    void setParameterFromUi (velmora::Param p, float plainValue);

    // The editor's tuner panel opened or closed: the capture and the analysis thread follow.
    void setTunerOpen (bool open) noexcept
    {
        tunerOpen.store (open);
        tunerWorker.setActive (open);
    }
    void setParameterFromUi (const juce::String& parameterID, float plainValue); // ignores IDs that are not ours

    //==============================================================================
    juce::AudioProcessorValueTreeState parameters;
    TunerCapture tunerCapture;
    TunerWorker tunerWorker { tunerCapture };
    std::atomic<bool> tunerOpen { false }; // written through setTunerOpen
    std::atomic<float> inputPeak { 0.0f };
    std::atomic<float> outputPeak { 0.0f };
    std::atomic<float> gainReductionDb { 0.0f };
    std::array<std::atomic<float>*, velmora::numParameters> rawParameterValues {};
    std::array<juce::RangedAudioParameter*, velmora::numParameters> parameterObjects {};

    velmora::ChainEngine engine;

private:
    // The parameter state as written into sessions and preset files: a non-finite value is
    // replaced by the last finite one.
    juce::ValueTree copyFiniteParameterState();

    velmora::FiniteParameterValues finiteValues;
    velmora::PresetManager presetManager { parameters, [this] { return copyFiniteParameterState(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoraProcessor)
};
