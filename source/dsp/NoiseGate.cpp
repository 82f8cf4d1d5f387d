#include "NoiseGate.h"

#include <algorithm>
#include <cmath>

namespace velmora
{
namespace
{
constexpr double detectorDecaySeconds = 0.008;
constexpr double hysteresisFactor = 0.5011872336; // 6 dB below the threshold
constexpr double minimumGain = 0.000001;          // floors the readout at 120 dB
} // namespace

void GateCoefficients::prepare (double sampleRate) noexcept
{
    fs = sampleRate;
    decay = std::exp (-1.0 / (detectorDecaySeconds * fs));
    valid = false;
}

double GateCoefficients::gainCoefficient (double speed, double tightness, bool open) noexcept
{
    if (valid && speed == lastSpeed && tightness == lastTightness && open == lastOpen)
        return lastCoefficient;

    // Higher speed shortens attack and release together; "Tight" (1) is faster than "Smooth" (0).
    const double s = std::clamp (speed / 100.0, 0.0, 1.0);
    const double timeMs = open ? (3.0 - 2.75 * tightness) * std::pow (0.1, s)
                               : (500.0 - 400.0 * tightness) * std::pow (0.06, s);

    valid = true;
    lastSpeed = speed;
    lastTightness = tightness;
    lastOpen = open;
    lastCoefficient = std::exp (-1.0 / (fs * timeMs / 1000.0));
    return lastCoefficient;
}

double stepGate (GateState& state, double level, const GateControls& c, GateCoefficients& coefficients) noexcept
{
    const double thr = c.thresholdLinear;
    const double tau = c.tightness;

    state.envelope = std::max (state.envelope * coefficients.detectorDecay(), level);

    if (state.envelope >= thr)
    {
        state.open = true;
        state.holdCounter = (0.015 - 0.012 * tau) * coefficients.getSampleRate(); // 15 ms Smooth, 3 ms Tight
    }
    else
    {
        state.holdCounter = std::max (state.holdCounter - 1.0, 0.0);
    }

    if (state.holdCounter <= 0.0 && state.envelope < thr * hysteresisFactor)
        state.open = false;

    const double target = state.open ? 1.0 : 0.0;
    const double coef = coefficients.gainCoefficient (c.speed, tau, state.open);
    state.gain = (state.gain - target) * coef + target;

    return state.gain * c.enable + (1.0 - c.enable);
}

double gateGainReductionDb (double effectiveGain) noexcept
{
    // 0.0 minus keeps an open gate at +0 dB rather than -0 (which readouts print as "-0.0").
    return 0.0 - 20.0 * std::log10 (std::max (effectiveGain, minimumGain));
}
} // namespace velmora
