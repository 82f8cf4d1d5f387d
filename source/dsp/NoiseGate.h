#pragma once

namespace velmora
{
// Linked noise gate: one peak detector and one gain for all channels.
struct GateState
{
    double envelope = 0.0;    // peak envelope of the input level (linear)
    double gain = 1.0;        // smoothed gate gain, 0 (closed) to 1 (open)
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

// Coefficients derived from the sample rate and the smoothed controls. The smoothers settle on a
// fixed value, so the gain coefficient is recomputed only when speed, character or the gate
// decision actually change; the values are the same as computing them on every sample.
class GateCoefficients
{
public:
    void prepare (double sampleRate) noexcept;

    double getSampleRate() const noexcept { return fs; }
    double detectorDecay() const noexcept { return decay; }
    double gainCoefficient (double speed, double tightness, bool open) noexcept;

private:
    double fs = 48000.0;
    double decay = 0.0;
    bool valid = false;
    double lastSpeed = 0.0, lastTightness = 0.0;
    bool lastOpen = false;
    double lastCoefficient = 0.0;
};

// Runs the detector and gain step for one sample of input level (largest |x| over the channels)
// and returns the effective gain K that multiplies every channel.
double stepGate (GateState& state, double level, const GateControls& controls, GateCoefficients& coefficients) noexcept;

// Gate gain reduction in positive dB for an effective gain K, 0 to 120.
double gateGainReductionDb (double effectiveGain) noexcept;
} // namespace velmora
