#include "NoiseGate.h"

#include "PortableMath.h"

#include <algorithm>
#include <cmath>

namespace velmora
{
namespace
{
constexpr double detectorDecaySeconds = 0.008;
constexpr double minimumGain = 0.000001; // floors the readout at 120 dB
} // namespace

void GateThreshold::reset (double db) noexcept
{
    current = db;
    makeExact();
}

void GateThreshold::makeExact() noexcept
{
    // 10^(dB / 20) as exp (dB ln(10) / 20), at about half the cost of pow.
    constexpr double ln10Over20 = 0.11512925464970228420;
    exactDb = current;
    exact = portable::exp (current * ln10Over20);
    low = high = exact;
}

void GateCoefficients::prepare (double sampleRate) noexcept
{
    fs = sampleRate;
    decay = portable::exp (-1.0 / (detectorDecaySeconds * fs));
    valid = false;
}

double GateCoefficients::computeGainCoefficient (double speed, double tightness, bool open) noexcept
{
    // Higher speed shortens attack and release together; "Tight" (1) is faster than "Smooth" (0).
    const double s = std::clamp (speed / 100.0, 0.0, 1.0);
    const double timeMs = open ? (3.0 - 2.75 * tightness) * portable::pow (0.1, s)
                               : (500.0 - 400.0 * tightness) * portable::pow (0.06, s);

    valid = true;
    lastSpeed = speed;
    lastTightness = tightness;
    lastOpen = open;
    lastCoefficient = portable::exp (-1.0 / (fs * timeMs / 1000.0));
    return lastCoefficient;
}

double gateGainReductionDb (double effectiveGain) noexcept
{
    // 0.0 minus keeps an open gate at +0 dB rather than -0 (which readouts print as "-0.0").
    return 0.0 - 20.0 * portable::log10 (std::max (effectiveGain, minimumGain));
}
} // namespace velmora
