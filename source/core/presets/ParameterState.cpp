/*
 * Converts between a plain array of parameter values and the stored state tree, one direction per
 * function. Both pair values[i] with parameterIds[i].
 */
#include "ParameterState.h"

#include "PresetLibrary.h"
#include "StateTreeFormat.h"
#include "StateTreeValidation.h"

#include <algorithm>
#include <cstring>

namespace velmora
{
juce::ValueTree makeParameterState (const ParameterValues& values)
{
    // Indices are sorted rather than the values, so each value stays paired with its ID.
    std::array<std::size_t, numParameters> order {};
    for (std::size_t i = 0; i < numParameters; ++i)
        order[i] = i;
    std::sort (order.begin(), order.end(), [] (std::size_t a, std::size_t b) { return std::strcmp (parameterIds[a], parameterIds[b]) < 0; });

    juce::ValueTree state (statetree::rootType);
    for (const auto i : order)
    {
        juce::ValueTree child ("PARAM");
        child.setProperty (statetree::parameterId, juce::String (parameterIds[i]), nullptr);
        child.setProperty (statetree::parameterValue, values[i], nullptr);
        state.appendChild (child, nullptr);
    }
    return state;
}

std::optional<ParameterValues> readPresetValues (const juce::File& file)
{
    const auto xml = readPresetFile (file);
    if (xml == nullptr)
        return std::nullopt;

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! isAcceptableStateTree (tree, juce::Identifier (statetree::rootType)))
        return std::nullopt;
    // Must follow the acceptance check, which guarantees each parameter a first child with a
    // usable number; the upgrade keeps that child.
    upgradeAcceptedStateTree (tree);

    ParameterValues values {};
    // The lookup therefore finds a child for every ID, and none of the values falls back to an
    // empty property.
    for (std::size_t i = 0; i < numParameters; ++i)
        values[i] = static_cast<float> (findParameterChild (tree, parameterIds[i]).getProperty (statetree::parameterValue));
    return values;
}
} // namespace velmora
