#pragma once

#include "dsp/ChainEngine.h"
#include "dsp/ChainSettings.h"
#include "core/tuner/TunerCapture.h"
#include "core/tuner/TunerWorker.h"
#include "core/parameters/FiniteParameterValues.h"
#include "core/parameters/ParameterDefinitions.h"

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
    // Snapshot of the raw parameter values for one block (audio thread) or a prepare.
    ChainSettings readSettings() noexcept;
    float getRawValue (Param p) const noexcept { return parameterValues[indexOf (p)]->load(); }
    // The raw value as the audio path uses it: the last finite value when the raw one is not.
    float getFiniteValue (Param p) const noexcept { return finiteValues.read (indexOf (p), getRawValue (p)); }

    //==============================================================================
    // The tuner panel opened or closed: the capture and the analysis thread follow. The one way to
    // open or close the tuner, so an open tuner always has its thread awake.
    void setTunerOpen (bool open) noexcept
    {
        tunerOpen.store (open);
        tunerWorker.setActive (open);
    }
    bool isTunerOpen() const noexcept { return tunerOpen.load(); }

    // The tuner's analysis thread and the capture feeding it: the panel reads the readings, and
    // tests and offline rendering drive the analysis themselves while the thread is stopped (see
    // TunerWorker for which calls suit which thread).
    TunerWorker& getTunerWorker() noexcept { return tunerWorker; }
    const TunerWorker& getTunerWorker() const noexcept { return tunerWorker; }
    TunerCapture& getTunerCapture() noexcept { return tunerCapture; }
    const TunerCapture& getTunerCapture() const noexcept { return tunerCapture; }

    //==============================================================================
    // The meters as each block leaves them: the peaks held at their maximum until taken, the
    // gate's gain reduction as of the last block. The audio path publishes once per block (a test
    // may stand in for it); the editor takes the peaks on each refresh, which restarts the hold.
    void publishMeters (float blockInputPeak, float blockOutputPeak, float gainReductionDb) noexcept;
    float takeInputPeak() noexcept { return inputPeak.exchange (0.0f); }
    float takeOutputPeak() noexcept { return outputPeak.exchange (0.0f); }
    float getInputPeak() const noexcept { return inputPeak.load(); }
    float getOutputPeak() const noexcept { return outputPeak.load(); }
    float getGainReductionDb() const noexcept { return gainReduction.load(); }

    //==============================================================================
    const ChainEngine& getEngine() const noexcept { return engine; }
    // The equaliser's four-lane arithmetic where the processor has it (on by default), or two lanes.
    void useWideLanes (bool shouldUse) noexcept { engine.useWideLanes (shouldUse); }

protected:
    // For the owner of the parameter values: the processor (its host parameters) or the offline
    // tool (values of its own).
    AudioPath() = default;
    ~AudioPath(); // stops the tuner's thread

    // Where each parameter's raw value lives; the current values become the last finite ones.
    void connectParameterValues (const std::array<std::atomic<float>*, numParameters>& values) noexcept;
    // Called with every changed raw value (on whichever thread changed it).
    void noteParameterValue (std::size_t index, float value) noexcept { finiteValues.remember (index, value); }
    float lastFiniteValue (std::size_t index) const noexcept { return finiteValues.lastFinite (index); }

    // The meters start from zero, the capture empty at the new rate and the analysis thread running.
    void prepare (double sampleRate);
    // Stops the analysis thread and empties what it had.
    void release();
    // One block in place: the first numInputChannels channels (at most two) are processed, any
    // other channel is cleared. Real-time safe.
    void process (juce::AudioBuffer<float>& buffer, int numInputChannels) noexcept;

private:
    TunerCapture tunerCapture;
    TunerWorker tunerWorker { tunerCapture };
    std::atomic<bool> tunerOpen { false };
    std::atomic<float> inputPeak { 0.0f };
    std::atomic<float> outputPeak { 0.0f };
    std::atomic<float> gainReduction { 0.0f };

    ChainEngine engine;

    std::array<std::atomic<float>*, numParameters> parameterValues {};
    FiniteParameterValues finiteValues;

    JUCE_DECLARE_NON_COPYABLE (AudioPath)
};
} // namespace velmora
