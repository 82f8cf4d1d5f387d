#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>

// The fuzzers' own reading of when a stored state tree may be applied, written from the format's
// description and sharing no code with the plug-in's checks, so that the two can disagree. The
// tree is the framework's ValueTree::fromXml of the stored XML, so every property is text.
namespace fuzzsupport::rules
{
struct ParameterRule
{
    const char* id;
    float start, end, interval; // interval 0: any value in the range
};

// The parameter set, in parameter order: plain-value ranges and step intervals.
inline constexpr std::array<ParameterRule, 16> parameters { {
    { "input", -24.0f, 24.0f, 0.1f },    { "output", -24.0f, 24.0f, 0.1f },  { "gateOn", 0.0f, 1.0f, 1.0f },
    { "threshold", -80.0f, 0.0f, 0.1f }, { "speed", 0.0f, 100.0f, 0.1f },    { "gateMode", 0.0f, 1.0f, 1.0f },
    { "eqOn", 0.0f, 1.0f, 1.0f },        { "lowHz", 20.0f, 500.0f, 0.0f },   { "lowSlope", 0.0f, 4.0f, 1.0f },
    { "mudHz", 150.0f, 5000.0f, 0.0f },  { "mudDb", -12.0f, 12.0f, 0.1f },   { "highHz", 1000.0f, 20000.0f, 0.0f },
    { "highSlope", 0.0f, 4.0f, 1.0f },   { "reference", 400.0f, 480.0f, 0.1f }, { "tunerMode", 0.0f, 1.0f, 1.0f },
    { "tunerMute", 0.0f, 1.0f, 1.0f },
} };

// A stored number: text that, trimmed, is not empty and that strtod reads whole (the fuzzers run
// in the "C" locale). Its value is the framework's reading of the text, as a 32-bit float.
inline std::optional<float> storedNumber (const juce::var& value)
{
    if (! value.isString())
        return std::nullopt;

    const auto text = value.toString().trim();
    if (text.isEmpty())
        return std::nullopt;

    const char* const begin = text.toRawUTF8();
    char* end = nullptr;
    std::strtod (begin, &end);
    if (end == begin || *end != '\0')
        return std::nullopt;

    return text.getFloatValue();
}

// Within 0.002 of the nearest legal value: start + interval * floor ((v - start) / interval + 0.5),
// in 32-bit float, then start when at or below start, end when at or above end.
inline bool liesOnGrid (const ParameterRule& rule, float value)
{
    if (! (rule.interval > 0.0f))
        return true;

    float legal = rule.start + rule.interval * std::floor ((value - rule.start) / rule.interval + 0.5f);
    if (legal <= rule.start || rule.end <= rule.start)
        legal = rule.start;
    else if (legal >= rule.end)
        legal = rule.end;

    return std::abs (value - legal) <= 0.002f;
}

struct Verdict
{
    bool acceptable = false;
    std::array<float, parameters.size()> values {}; // the stored values, when acceptable
};

inline Verdict judge (const juce::ValueTree& tree)
{
    Verdict verdict;
    if (! tree.isValid() || tree.getType().toString() != "VelmoraState")
        return verdict;

    // Absent: version 1. Present: a number that is 1, 2 or 3.
    if (tree.hasProperty ("schemaVersion"))
    {
        const auto version = storedNumber (tree.getProperty ("schemaVersion"));
        if (! version.has_value() || (*version != 1.0f && *version != 2.0f && *version != 3.0f))
            return verdict;
    }

    // Each parameter's value is in the first child carrying its ID; "eqFirst" children and children
    // of other IDs play no part.
    for (std::size_t i = 0; i < parameters.size(); ++i)
    {
        const auto& rule = parameters[i];
        juce::ValueTree child;
        for (int c = 0; c < tree.getNumChildren() && ! child.isValid(); ++c)
            if (tree.getChild (c).getProperty ("id").toString() == rule.id)
                child = tree.getChild (c);

        if (! child.isValid() || ! child.hasProperty ("value"))
            return verdict;

        const auto value = storedNumber (child.getProperty ("value"));
        if (! value.has_value() || ! std::isfinite (*value) || *value < rule.start || *value > rule.end || ! liesOnGrid (rule, *value))
            return verdict;

        verdict.values[i] = *value;
    }

    verdict.acceptable = true;
    return verdict;
}
} // namespace fuzzsupport::rules
