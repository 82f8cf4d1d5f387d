#pragma once

#include "core/parameters/ParameterDefinitions.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <optional>

// The parameter values as a stored state tree, for code that keeps its values without the
// processor's host parameters (the offline tool): the same tree the processor writes, and the
// values a preset file gives the processor.
namespace velmora
{
using ParameterValues = std::array<float, numParameters>;

// The state tree the processor's parameter state holds for these values: the root with one
// "PARAM" child per parameter ("id", then "value"), in the order of their IDs as the framework
// keeps them.
juce::ValueTree makeParameterState (const ParameterValues& values);

// The plain values a preset file sets, each as it is stored (before the parameters' own
// snapping); nothing when the file cannot be read or is refused as the processor refuses it.
std::optional<ParameterValues> readPresetValues (const juce::File& file);
} // namespace velmora
