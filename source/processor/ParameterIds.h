#pragma once

#include <array>
#include <cstddef>

// The sixteen parameter IDs, in the order they are added to the layout. Hosts list them in this
// order, and rawParameterValues is indexed the same way.
namespace velmora
{
enum class Param : std::size_t
{
    input,
    output,
    gateOn,
    threshold,
    speed,
    gateMode,
    eqOn,
    lowHz,
    lowSlope,
    mudHz,
    mudDb,
    highHz,
    highSlope,
    reference,
    tunerMode,
    tunerMute,
    count
};

constexpr std::size_t numParameters = static_cast<std::size_t> (Param::count);

constexpr std::array<const char*, numParameters> parameterIds {
    "input",  "output", "gateOn", "threshold", "speed",     "gateMode",  "eqOn",      "lowHz",
    "lowSlope", "mudHz", "mudDb", "highHz",    "highSlope", "reference", "tunerMode", "tunerMute"
};

constexpr const char* idOf (Param p) noexcept { return parameterIds[static_cast<std::size_t> (p)]; }
constexpr std::size_t indexOf (Param p) noexcept { return static_cast<std::size_t> (p); }
} // namespace velmora
