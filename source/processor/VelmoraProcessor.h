#pragma once

#include "PresetManager.h"
#include "core/audio/AudioPath.h"
#include "core/parameters/ParameterDefinitions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>

// The plug-in as hosts see it: identity, buses, host parameters, session state, and the audio
// path (the engine, meters and tuner it runs each block through).
class VelmoraProcessor : public juce::AudioProcessor,
                         public velmora::AudioPath,
                         public juce::AudioProcessorValueTreeState::Listener
{
public:
    // Makes the window for a processor; the plug-in's entry point passes the editor's. Without
    // one the processor has no editor (the processor library itself knows no window).
    using EditorFactory = std::function<juce::AudioProcessorEditor* (VelmoraProcessor&)>;

    explicit VelmoraProcessor (EditorFactory editorFactory = {});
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
    // The parameter object itself, for attachments, hosts' notifications and tests.
    juce::RangedAudioParameter& parameter (velmora::Param p) const noexcept { return *parameterObjects[velmora::indexOf (p)]; }

    // The current preset, the state written into sessions and preset files, and the preset
    // file operations.
    velmora::PresetManager& getPresetManager() noexcept { return presetManager; }
    const velmora::PresetManager& getPresetManager() const noexcept { return presetManager; }

    // Sets a parameter to a plain value as a user edit (one gesture); a non-finite value is ignored.
    void setParameterFromUi (velmora::Param p, float plainValue);
    void setParameterFromUi (const juce::String& parameterID, float plainValue); // ignores IDs that are not ours

    //==============================================================================
    // The host parameters' state, public as the framework's attachments and hosts expect; change
    // values through the parameters themselves (parameter(), setParameterFromUi), as a host does.
    juce::AudioProcessorValueTreeState parameters;

private:
    std::array<std::atomic<float>*, velmora::numParameters> rawParameterValues {};
    std::array<juce::RangedAudioParameter*, velmora::numParameters> parameterObjects {};

    // The parameter state as written into sessions and preset files: a non-finite value is
    // replaced by the last finite one.
    juce::ValueTree copyFiniteParameterState();

    EditorFactory editorFactory;
    velmora::PresetManager presetManager { parameters, [this] { return copyFiniteParameterState(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoraProcessor)
};
