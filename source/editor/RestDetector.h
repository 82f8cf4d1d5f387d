#pragma once

#include <array>
#include <cstring>

// Tells when the window is at rest: what it shows has stayed the same, bit for bit, for a number
// of ticks in a row. The tick then slows down; any change speeds it up again at once.
template <int numValues>
class RestDetector
{
public:
    explicit RestDetector (int ticksBeforeRest) : ticksBeforeRest (ticksBeforeRest) {}

    // One tick's values; returns whether the window is at rest after it. A NaN equals itself here.
    bool update (const std::array<float, numValues>& values) noexcept
    {
        if (std::memcmp (values.data(), last.data(), sizeof (float) * (size_t) numValues) != 0)
        {
            last = values;
            unchangedTicks = 0;
            return false;
        }
        if (unchangedTicks < ticksBeforeRest)
            ++unchangedTicks;
        return unchangedTicks >= ticksBeforeRest;
    }

    // Something outside the values changed (the tuner opened, a panel was shown).
    void wake() noexcept { unchangedTicks = 0; }

private:
    const int ticksBeforeRest;
    int unchangedTicks = 0;
    std::array<float, numValues> last {};
};
