#pragma once

#include "ParameterDefinitions.h"

#include <array>
#include <atomic>
#include <cmath>

namespace velmora
{
// The last finite value of each parameter. A host can send NaN or infinity as a normalised
// value, and typed text or a broken file can carry them too; the framework stores that as the
// raw value. Anything that feeds the audio path, a session or a file reads through here, so a
// non-finite value is never used: the previous good value stands in until a finite one arrives.
// Lock-free: written by the parameter listener on whichever thread changed a value, read by the
// audio thread and by the state writer.
class FiniteParameterValues
{
public:
    // Records the value when it is finite; returns whether it was.
    bool remember (std::size_t index, float value) noexcept
    {
        if (! std::isfinite (value))
            return false;

        last[index].store (value, std::memory_order_relaxed);
        return true;
    }

    // The raw value when it is finite, else the last finite one (fed by remember on every change).
    float read (std::size_t index, float raw) const noexcept
    {
        return std::isfinite (raw) ? raw : last[index].load (std::memory_order_relaxed);
    }

    float lastFinite (std::size_t index) const noexcept { return last[index].load (std::memory_order_relaxed); }

private:
    std::array<std::atomic<float>, numParameters> last {};
};

// The index of a parameter ID, or numParameters when it is not one of ours.
template <typename Text>
std::size_t parameterIndexOf (const Text& id) noexcept
{
    const auto* definition = findParameter (id);
    return definition != nullptr ? indexOf (definition->param) : numParameters;
}
} // namespace velmora
