#pragma once

#include "LaneArithmetic.h"
#include "PortableMath.h"

#include <array>
#include <cmath>

namespace velmora
{
// A set of exponential glides, each toward its own target, all stepped once per sample. One step
// of an entry is value = (value - target) x coefficient + target; two entries at a time share a
// pair of lanes, with the same arithmetic for each.
template <int size>
struct OnePoleSmootherBank
{
    static_assert (size % 2 == 0, "entries are stepped in pairs");

    alignas (16) std::array<double, size> values {};
    alignas (16) std::array<double, size> coefficients {};
    alignas (16) std::array<double, size> targets {};

    // Time constant in seconds at sample rate fs.
    void setTimeConstant (int i, double fs, double seconds) noexcept
    {
        coefficients[(size_t) i] = portable::exp (-1.0 / (fs * seconds));
    }

    // Jumps straight to the target: no ramp follows a prepare.
    void reset (int i, double target) noexcept { values[(size_t) i] = targets[(size_t) i] = target; }

    // Steps every entry from `first` (even) on.
    void step (int first = 0) noexcept
    {
        for (size_t i = (size_t) first; i < (size_t) size; i += 2)
        {
            const auto target = Lanes<2>::load (&targets[i]);
            ((Lanes<2>::load (&values[i]) - target) * Lanes<2>::load (&coefficients[i]) + target).store (&values[i]);
        }
    }

    // Whether a step would leave entries [first, first + count) exactly as they are. A glide
    // ends on a value that its step maps onto itself (the target or its neighbour), and stays
    // there for as long as the target does.
    bool isSettled (int first, int count) const noexcept
    {
        for (size_t i = (size_t) first; i < (size_t) (first + count); ++i)
            if ((values[i] - targets[i]) * coefficients[i] + targets[i] != values[i])
                return false;
        return true;
    }
};
} // namespace velmora
