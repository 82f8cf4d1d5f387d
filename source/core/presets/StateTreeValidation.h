#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

// Checks that decide whether a stored state tree (a host's session state or a preset file) may be
// applied. A tree is applied whole or not at all, so everything is checked before anything changes.
namespace velmora
{
// True when every one of the sixteen parameters has a stored value that is a complete, finite
// number inside its range and on its step grid, the root has the given type and the schema
// version is 1 to 3. Reads the tree only.
bool isAcceptableStateTree (const juce::ValueTree& tree, const juce::Identifier& stateType);

// Brings an accepted tree to the current layout: drops the legacy "eqFirst" children, keeps only
// the first child for each parameter ID, and stamps the current schema version.
void upgradeAcceptedStateTree (juce::ValueTree& tree);

// The first child whose "id" is the given parameter ID, the one every reader uses.
juce::ValueTree findParameterChild (const juce::ValueTree& tree, const juce::String& parameterId);

// A stored value as a 32-bit float: text that is a complete number once trimmed, or a number
// held as such. Anything else (empty text, "12dB", a boolean) gives nothing.
std::optional<float> readStoredNumber (const juce::var& value);

// Within 0.002 of the nearest value the range allows (ranges with a step interval only).
bool liesOnStepGrid (const juce::NormalisableRange<float>& range, float value);
} // namespace velmora
