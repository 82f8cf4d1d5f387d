#include "StateTreeValidation.h"

#include "NumberText.h"
#include "StateTreeFormat.h"
#include "core/parameters/ParameterRanges.h"

#include <cmath>
#include <set>

namespace velmora
{
namespace
{
constexpr float stepGridTolerance = 0.002f;

bool isAcceptedSchemaVersion (const juce::ValueTree& tree)
{
    if (! tree.hasProperty (statetree::schemaVersion))
        return true; // written before the version was stored: version 1

    const auto version = readStoredNumber (tree.getProperty (statetree::schemaVersion));
    return version.has_value() && (*version == 1.0f || *version == 2.0f || *version == 3.0f);
}

bool hasAcceptableValue (const juce::ValueTree& tree, Param parameter)
{
    const auto child = findParameterChild (tree, idOf (parameter));
    if (! child.isValid() || ! child.hasProperty (statetree::parameterValue))
        return false;

    const auto value = readStoredNumber (child.getProperty (statetree::parameterValue));
    if (! value.has_value() || ! std::isfinite (*value))
        return false;

    const auto range = rangeOf (parameter);
    return *value >= range.start && *value <= range.end && liesOnStepGrid (range, *value);
}
} // namespace

std::optional<float> readStoredNumber (const juce::var& value)
{
    if (value.isString())
    {
        const auto trimmed = value.toString().trim();
        if (trimmed.isEmpty() || ! isCompleteNumberText (trimmed.toRawUTF8()))
            return std::nullopt;
        // The framework's conversion reads with "." as the decimal point in every locale.
        return trimmed.getFloatValue();
    }

    if (value.isInt() || value.isInt64() || value.isDouble())
        return static_cast<float> (value);

    return std::nullopt;
}

bool liesOnStepGrid (const juce::NormalisableRange<float>& range, float value)
{
    if (! (range.interval > 0.0f))
        return true;

    return std::abs (value - range.snapToLegalValue (value)) <= stepGridTolerance;
}

juce::ValueTree findParameterChild (const juce::ValueTree& tree, const juce::String& parameterId)
{
    for (const auto& child : tree)
        if (child.getProperty (statetree::parameterId).toString() == parameterId)
            return child;

    return {};
}

bool isAcceptableStateTree (const juce::ValueTree& tree, const juce::Identifier& stateType)
{
    if (! tree.isValid() || ! tree.hasType (stateType) || ! isAcceptedSchemaVersion (tree))
        return false;

    for (const auto& d : parameterDefinitions)
        if (! hasAcceptableValue (tree, d.param))
            return false;

    return true;
}

void upgradeAcceptedStateTree (juce::ValueTree& tree)
{
    // The framework's parameter state takes its values from every child carrying a parameter's ID,
    // the last one winning, while the checks above looked at the first. Later copies go with the
    // legacy children, so what is applied is exactly what was checked.
    std::set<juce::String> ours;
    for (const auto* id : velmora::parameterIds)
        ours.insert (id);

    std::set<juce::String> seen;
    juce::Array<juce::ValueTree> kept;
    kept.ensureStorageAllocated (tree.getNumChildren());

    for (const auto& child : tree)
    {
        const auto id = child.getProperty (statetree::parameterId).toString();
        const bool isLegacy = id == statetree::legacyEqFirstId;
        const bool isLaterCopy = ours.count (id) != 0 && ! seen.insert (id).second;
        if (! isLegacy && ! isLaterCopy)
            kept.add (child);
    }

    // Rebuilt in one pass rather than removed one by one: each removal searches and shifts the
    // children, which made a tree with many legacy children take time with the square of their count.
    if (kept.size() != tree.getNumChildren())
    {
        tree.removeAllChildren (nullptr);
        for (const auto& child : kept)
            tree.appendChild (child, nullptr);
    }

    tree.setProperty (statetree::schemaVersion, statetree::currentSchemaVersion, nullptr);
}
} // namespace velmora
