#pragma once

#include "dsp/ChainEngine.h"
#include "dsp/ChainSettings.h"
#include "tuner/TunerCapture.h"
#include "tuner/TunerWorker.h"
#include "FiniteParameterValues.h"
#include "ParameterDefinitions.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace velmora
{
// What runs the audio, without the plug-in framework: the chain engine on the current parameter
// values, the meters it feeds and the tuner's capture and analysis thread. The processor runs its
// host's blocks through it; the offline tool runs a file's blocks through it with values of its
// own. The values are read through pointers to their raw atomic floats, which the owner connects
// once before the first block.
class AudioPath
{
public:
    AudioPath() = default;
    ~AudioPath();

    // Where each parameter's raw value lives; the current values become the last finite ones.
    void connectParameterValues (const std::array<std::atomic<float>*, numParameters>& values) noexcept;

    // Called with every changed raw value (on whichever thread changed it).
    void noteParameterValue (std::size_t index, float value) noexcept { finiteValues.remember (index, value); }

    // Snapshot of the raw parameter values for one block (audio thread) or a prepare.
    ChainSettings readSettings() noexcept;
    float getRawValue (Param p) const noexcept { return parameterValues[indexOf (p)]->load(); }
    // The raw value as the audio path uses it: the last finite value when the raw one is not.
    float getFiniteValue (Param p) const noexcept { return finiteValues.read (indexOf (p), getRawValue (p)); }
    float lastFiniteValue (std::size_t index) const noexcept { return finiteValues.lastFinite (index); }

    // The meters start from zero, the capture empty at the new rate and the analysis thread running.
    void prepare (double sampleRate);
    // Stops the analysis thread and empties what it had.
    void release();

    // One block in place: the first numInputChannels channels (at most two) are processed, any
    // other channel is cleared. Real-time safe.
    void process (juce::AudioBuffer<float>& buffer, int numInputChannels) noexcept;

    // The tuner panel opened or closed: the capture and the analysis thread follow.
    void setTunerOpen (bool open) noexcept
    {
        tunerOpen.store (open);
        tunerWorker.setActive (open);
    }

    //==============================================================================
    TunerCapture tunerCapture;
    TunerWorker tunerWorker { tunerCapture };
    std::atomic<bool> tunerOpen { false }; // written through setTunerOpen
    std::atomic<float> inputPeak { 0.0f };
    std::atomic<float> outputPeak { 0.0f };
    std::atomic<float> gainReductionDb { 0.0f };

    ChainEngine engine;

private:
    std::array<std::atomic<float>*, numParameters> parameterValues {};
    FiniteParameterValues finiteValues;

    JUCE_DECLARE_NON_COPYABLE (AudioPath)
};
} // namespace velmora
