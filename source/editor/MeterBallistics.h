#pragma once

#include <cmath>

// How the meters move on each refresh tick: they jump up to a new peak at once and otherwise fall
// at a fixed rate, never below the silence level.
namespace velmora::meter
{
constexpr float fallPerTickDb = 1.6f;    // about 48 dB per second at 30 Hz
constexpr float silenceThreshold = 1e-5f; // peaks at or below it count as silence
constexpr float silenceDb = -100.0f;      // shown for silence, and the floor of the display
constexpr const char* noSignalText = "no signal"; // what the readout shows and says at the floor

inline float peakToDb (float peak) noexcept
{
    return peak > silenceThreshold ? 20.0f * std::log10 (peak) : silenceDb;
}

inline float nextShownDb (float shownDb, float peak) noexcept
{
    const float fallen = shownDb - fallPerTickDb;
    const float level = peakToDb (peak);
    return level > fallen ? level : fallen;
}
} // namespace velmora::meter
