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

GateStepResult stepGate (GateState& state, double level, const GateControls& c, double fs) noexcept
{
    const double thr = c.thresholdLinear;
    const double tau = c.tightness;

    state.envelope = std::max (state.envelope * std::exp (-1.0 / (detectorDecaySeconds * fs)), level);

    if (state.envelope >= thr)
    {
        state.open = true;
        state.holdCounter = (0.015 - 0.012 * tau) * fs; // 15 ms Smooth, 3 ms Tight
    }
    else
    {
        state.holdCounter = std::max (state.holdCounter - 1.0, 0.0);
    }

    if (state.holdCounter <= 0.0 && state.envelope < thr * hysteresisFactor)
        state.open = false;

    const double s = std::clamp (c.speed / 100.0, 0.0, 1.0);
    const double timeMs = state.open ? (3.0 - 2.75 * tau) * std::pow (0.1, s)
                                     : (500.0 - 400.0 * tau) * std::pow (0.06, s);
    const double target = state.open ? 1.0 : 0.0;
    const double coef = std::exp (-1.0 / (fs * timeMs / 1000.0));
    state.gain = (state.gain - target) * coef + target;

    const double k = state.gain * c.enable + (1.0 - c.enable);
    return { k, -20.0 * std::log10 (std::max (k, minimumGain)) };
}
} // namespace velmora
