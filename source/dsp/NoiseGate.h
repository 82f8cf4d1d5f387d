#pragma once

namespace velmora
{
// Linked noise gate: one peak detector and one gain for all channels.
struct GateState
{
    double envelope = 0.0;   // peak envelope of the input level (linear)
    double gain = 1.0;       // smoothed gate gain, 0 (closed) to 1 (open)
    double holdCounter = 0.0; // remaining hold time in samples
    bool open = false;

    void reset() noexcept { *this = GateState(); }
};

// Per-sample control values of the gate, already smoothed by the engine.
struct GateControls
{
    double thresholdLinear; // 10^(threshold dB / 20)
    double speed;           // 0..100, higher is faster
    double tightness;       // 0 = "Smooth", 1 = "Tight", in between while switching
    double enable;          // 1 = gate on, 0 = off (faded)
};

struct GateStepResult
{
    double gain;            // effective gain K applied to every channel
    double gainReductionDb; // 0..120
};

// Runs the detector and gain step for one sample of input level (largest |x| over the channels).
GateStepResult stepGate (GateState& state, double level, const GateControls& controls, double sampleRate) noexcept;
} // namespace velmora
