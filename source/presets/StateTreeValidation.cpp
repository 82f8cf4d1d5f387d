/*
 * Decides whether a stored state tree may be applied, then tidies an accepted one. The check is
 * all or nothing: the root type, the schema version and a value for every ranged parameter must
 * pass, and the tree is not changed while it is tested. Only after that may
 * upgradeAcceptedStateTree run, since it removes children and relies on the first child for each
 * ID having been checked. Both steps find that child through findParameterChild, which keeps them
 * in agreement.
 */
#include "StateTreeValidation.h"

#include "StateTreeFormat.h"

#include <cmath>
#include <cstdlib>

namespace velmora
{
namespace
{
// In the parameter's plain units, to absorb rounding in stored text: with an interval of 0.1,
// 3.301 passes as 3.3, while 3.35 is refused.
constexpr float stepGridTolerance = 0.002f;

bool isCompleteNumberText (const juce::String& trimmed)
{
    if (trimmed.isEmpty())
        return false;

    const char* const begin = trimmed.toRawUTF8();
    char* end = nullptr;
    std::strtod (begin, &end);
    // The whole text must be consumed: "12abc" stops at the "a" and fails. Texts such as "nan" and
    // "inf" do pass, which is why hasAcceptableValue also tests for a finite value.
    return end != begin && *end == '\0';
}

bool isAcceptedSchemaVersion (const juce::ValueTree& tree)
{
    if (! tree.hasProperty (statetree::schemaVersion))
        return true; // written before the version was stored: version 1

    const auto version = readStoredNumber (tree.getProperty (statetree::schemaVersion));
    return version.has_value() && (*version == 1.0f || *version == 2.0f || *version == 3.0f);
}

bool hasAcceptableValue (const juce::ValueTree& tree, const juce::RangedAudioParameter& parameter)
{
    const auto child = findParameterChild (tree, parameter.getParameterID());
    if (! child.isValid() || ! child.hasProperty (statetree::parameterValue))
        return false;

    const auto value = readStoredNumber (child.getProperty (statetree::parameterValue));
    if (! value.has_value() || ! std::isfinite (*value))
        return false;

    const auto& range = parameter.getNormalisableRange();
    return *value >= range.start && *value <= range.end && liesOnStepGrid (range, *value);
}
} // namespace

std::optional<float> readStoredNumber (const juce::var& value)
{
    // Properties read from XML arrive as text, while a tree built in memory can hold real numbers,
    // so both forms are taken.
    if (value.isString())
    {
        const auto trimmed = value.toString().trim();
        if (! isCompleteNumberText (trimmed))
            return std::nullopt;
        return trimmed.getFloatValue();
    }

    if (value.isInt() || value.isInt64() || value.isDouble())
        return static_cast<float> (value);

    return std::nullopt;
}

bool liesOnStepGrid (const juce::NormalisableRange<float>& range, float value)
{
    // A range without an interval is continuous, so there is no grid to miss.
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

bool isAcceptableStateTree (const juce::ValueTree& tree, const juce::Identifier& stateType, const ParameterList& parameters)
{
    if (! tree.isValid() || ! tree.hasType (stateType) || ! isAcceptedSchemaVersion (tree))
        return false;

    // Children that belong to no known parameter are not looked at here and do not cause a
    // refusal.
    for (auto* p : parameters)
        if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (p))
            if (! hasAcceptableValue (tree, *ranged))
                return false;

    return true;
}

void upgradeAcceptedStateTree (juce::ValueTree& tree, const ParameterList& parameters)
{
    // Searched afresh after each removal, until no child with this ID is left.
    for (auto legacy = tree.getChildWithProperty (statetree::parameterId, statetree::legacyEqFirstId); legacy.isValid();
         legacy = tree.getChildWithProperty (statetree::parameterId, statetree::legacyEqFirstId))
        tree.removeChild (legacy, nullptr);

    // The framework's parameter state takes its values from every child carrying a parameter's ID,
    // the last one winning, while the checks above looked at the first. Later copies go, so what is
    // applied is exactly what was checked.
    for (auto* p : parameters)
    {
        if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (p))
        {
            const auto first = findParameterChild (tree, ranged->getParameterID());
            // Counts down because a removal shifts the children after it: taking out child 5
            // leaves 4 to 0 in place for the rest of the loop.
            for (int i = tree.getNumChildren(); --i >= 0;)
            {
                const auto child = tree.getChild (i);
                // Trees compare by identity, not by content, so an exact duplicate of the first
                // child is still removed.
                if (child != first && child.getProperty (statetree::parameterId).toString() == ranged->getParameterID())
                    tree.removeChild (i, nullptr);
            }
        }
    }

    tree.setProperty (statetree::schemaVersion, statetree::currentSchemaVersion, nullptr);
}
} // namespace velmora
