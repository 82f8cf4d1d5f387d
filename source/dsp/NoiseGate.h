#pragma once

#include <algorithm>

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
    double speed;     // 0..100, higher is faster
    double tightness; // 0 = "Smooth", 1 = "Tight", in between while switching
    double enable;    // 1 = gate on, 0 = off (faded)
};

// The threshold as a linear level, 10^(dB / 20), for the gate's two comparisons with the
// envelope. While the threshold glides, the level is worked out again only when a comparison is
// too close to call from a bracket around the last level worked out; the decisions are always
// those of the level itself.
class GateThreshold
{
public:
    // Works the level out for this threshold.
    void reset (double db) noexcept;

    // The smoothed threshold of this sample, in dB.
    void set (double db) noexcept
    {
        current = db;
        if (db == exactDb)
        {
            low = high = exact;
            return;
        }

        // 10^(dB / 20) is exp (dB k) with k = ln (10) / 20 = 0.1151...: a change of d dB scales
        // it by exp (d k). The bracket takes k a little high and adds room for the rounding of
        // both exponentials (a few units in the last place): low and high are sure bounds.
        const double reach = std::abs (db - exactDb) * 0.1152 + 1e-13;
        if (! (reach < 1e-3 && exact > 0.0 && exact < 1e300))
        {
            makeExact();
            return;
        }
        low = exact * (1.0 - reach);
        high = exact * (1.0 + 2.0 * reach);
    }

    // envelope >= threshold
    bool isReachedBy (double envelope) noexcept
    {
        if (envelope >= high)
            return true;
        if (envelope < low)
            return false;
        makeExact();
        return envelope >= exact;
    }

    // envelope < threshold x factor (factor positive). Rounding is monotonic, so the bracket's
    // products bound the product of the level itself.
    bool isAbove (double envelope, double factor) noexcept
    {
        if (envelope < low * factor)
            return true;
        if (envelope >= high * factor)
            return false;
        makeExact();
        return envelope < exact * factor;
    }

private:
    void makeExact() noexcept;

    double current = 0.0;
    double exactDb = 0.0, exact = 1.0; // the last threshold worked out, and its level
    double low = 1.0, high = 1.0;      // bounds of the current threshold's level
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

    double gainCoefficient (double speed, double tightness, bool open) noexcept
    {
        if (valid && speed == lastSpeed && tightness == lastTightness && open == lastOpen)
            return lastCoefficient;
        return computeGainCoefficient (speed, tightness, open);
    }

private:
    double computeGainCoefficient (double speed, double tightness, bool open) noexcept;

    double fs = 48000.0;
    double decay = 0.0;
    bool valid = false;
    double lastSpeed = 0.0, lastTightness = 0.0;
    bool lastOpen = false;
    double lastCoefficient = 0.0;
};

// Runs the detector and gain step for one sample of input level (largest |x| over the channels)
// and returns the effective gain K that multiplies every channel.
inline double stepGate (GateState& state, double level, GateThreshold& threshold, const GateControls& c,
                        GateCoefficients& coefficients) noexcept
{
    constexpr double hysteresisFactor = 0.5011872336; // 6 dB below the threshold
    const double tau = c.tightness;

    state.envelope = std::max (state.envelope * coefficients.detectorDecay(), level);

    if (threshold.isReachedBy (state.envelope))
    {
        state.open = true;
        state.holdCounter = (0.015 - 0.012 * tau) * coefficients.getSampleRate(); // 15 ms Smooth, 3 ms Tight
    }
    else
    {
        state.holdCounter = std::max (state.holdCounter - 1.0, 0.0);
    }

    if (state.holdCounter <= 0.0 && threshold.isAbove (state.envelope, hysteresisFactor))
        state.open = false;

    const double target = state.open ? 1.0 : 0.0;
    const double coef = coefficients.gainCoefficient (c.speed, tau, state.open);
    state.gain = (state.gain - target) * coef + target;

    return state.gain * c.enable + (1.0 - c.enable);
}

// Gate gain reduction in positive dB for an effective gain K, 0 to 120.
double gateGainReductionDb (double effectiveGain) noexcept;
} // namespace velmora
