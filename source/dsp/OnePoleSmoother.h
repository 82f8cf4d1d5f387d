#pragma once

#include <cmath>

namespace velmora
{
// Exponential glide toward a target, one step per sample.
struct OnePoleSmoother
{
    double value = 0.0;
    double coefficient = 0.0;

    void setTimeConstant (double sampleRate, double seconds) noexcept
    {
        coefficient = std::exp (-1.0 / (sampleRate * seconds));
    }

    // Jumps straight to the target: no ramp follows a prepare.
    void reset (double target) noexcept { value = target; }

    double step (double target) noexcept
    {
        value = (value - target) * coefficient + target;
        return value;
    }
};
} // namespace velmora
