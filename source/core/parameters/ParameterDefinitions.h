#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The one definition of Velmora's sixteen parameters: ID, name, range, default, unit and choices.
// The processor's layout, the editor, the offline tool and the tests all read it from here.
namespace velmora
{
// In the order the parameters are added to the layout: hosts list them in this order, and the
// processor's raw values are indexed the same way.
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

enum class ParameterKind
{
    linear,    // continuous, 0.1 steps
    frequency, // continuous, logarithmic (geometric mean at the middle)
    toggle,    // on or off
    choice     // one of a few named choices
};

struct ParameterDefinition
{
    Param param;
    const char* id;
    const char* name;
    ParameterKind kind;
    float minimum = 0.0f;      // continuous kinds
    float maximum = 1.0f;      // continuous kinds
    float defaultValue = 0.0f; // plain value; for switches 0 or 1, for choices the index
    const char* unit = "";     // what the plain value is measured in ("dB", "Hz"); empty when it has no unit.
                               // Shown beside values by the editor and the offline tool; the host
                               // parameters themselves carry no label.
    std::array<const char*, 5> choices {};
    int numChoices = 0;
};

constexpr std::array<const char*, 5> slopeChoices { "6 dB/oct", "12 dB/oct", "24 dB/oct", "36 dB/oct", "48 dB/oct" };

namespace definitions
{
constexpr ParameterDefinition linear (Param p, const char* id, const char* name, float lo, float hi, float def, const char* unit)
{
    return { p, id, name, ParameterKind::linear, lo, hi, def, unit, {}, 0 };
}

constexpr ParameterDefinition frequency (Param p, const char* id, const char* name, float lo, float hi, float def)
{
    return { p, id, name, ParameterKind::frequency, lo, hi, def, "Hz", {}, 0 };
}

constexpr ParameterDefinition toggle (Param p, const char* id, const char* name, bool def)
{
    return { p, id, name, ParameterKind::toggle, 0.0f, 1.0f, def ? 1.0f : 0.0f, "", {}, 0 };
}

constexpr ParameterDefinition choice (Param p, const char* id, const char* name, std::array<const char*, 5> choices, int count, int def)
{
    return { p, id, name, ParameterKind::choice, 0.0f, (float) (count - 1), (float) def, "", choices, count };
}
} // namespace definitions

constexpr std::array<ParameterDefinition, numParameters> parameterDefinitions { {
    definitions::linear (Param::input, "input", "Input Trim", -24.0f, 24.0f, 0.0f, "dB"),
    definitions::linear (Param::output, "output", "Output Level", -24.0f, 24.0f, 0.0f, "dB"),
    definitions::toggle (Param::gateOn, "gateOn", "Gate Enabled", true),
    definitions::linear (Param::threshold, "threshold", "Gate Threshold", -80.0f, 0.0f, -50.0f, "dB"),
    definitions::linear (Param::speed, "speed", "Gate Speed", 0.0f, 100.0f, 70.0f, ""),
    definitions::choice (Param::gateMode, "gateMode", "Gate Mode", { "Smooth", "Tight" }, 2, 1),
    definitions::toggle (Param::eqOn, "eqOn", "EQ Enabled", true),
    definitions::frequency (Param::lowHz, "lowHz", "Low Cut Frequency", 20.0f, 500.0f, 80.0f),
    definitions::choice (Param::lowSlope, "lowSlope", "Low Cut Slope", slopeChoices, 5, 1),
    definitions::frequency (Param::mudHz, "mudHz", "Mid Frequency", 150.0f, 5000.0f, 350.0f),
    definitions::linear (Param::mudDb, "mudDb", "Mid Gain", -12.0f, 12.0f, 0.0f, "dB"),
    definitions::frequency (Param::highHz, "highHz", "High Cut Frequency", 1000.0f, 20000.0f, 10000.0f),
    definitions::choice (Param::highSlope, "highSlope", "High Cut Slope", slopeChoices, 5, 1),
    definitions::linear (Param::reference, "reference", "Tuner A4 Reference", 400.0f, 480.0f, 440.0f, "Hz"),
    definitions::choice (Param::tunerMode, "tunerMode", "Tuner Display", { "Strobe", "Needle" }, 2, 0),
    definitions::toggle (Param::tunerMute, "tunerMute", "Mute Output While Tuning", true),
} };

constexpr std::size_t indexOf (Param p) noexcept { return static_cast<std::size_t> (p); }
constexpr const ParameterDefinition& definitionOf (Param p) noexcept { return parameterDefinitions[indexOf (p)]; }
constexpr const char* idOf (Param p) noexcept { return definitionOf (p).id; }

// The IDs alone, in host order.
constexpr std::array<const char*, numParameters> parameterIds = []
{
    std::array<const char*, numParameters> ids {};
    for (std::size_t i = 0; i < numParameters; ++i)
        ids[i] = parameterDefinitions[i].id;
    return ids;
}();

// The parameter with this ID, if there is one (IDs typed by a user, or read from a file). Text is
// anything comparable with a C string (std::string_view, juce::String). A linear search of
// sixteen short literals: no allocation, safe on the audio thread.
template <typename Text>
constexpr const ParameterDefinition* findParameter (const Text& id) noexcept
{
    for (const auto& d : parameterDefinitions)
        if (id == d.id)
            return &d;
    return nullptr;
}

namespace detail
{
constexpr bool definitionsAreInOrder()
{
    for (std::size_t i = 0; i < numParameters; ++i)
        if (indexOf (parameterDefinitions[i].param) != i)
            return false;
    return true;
}
} // namespace detail
static_assert (detail::definitionsAreInOrder(), "parameterDefinitions must list the parameters in Param order");
} // namespace velmora
