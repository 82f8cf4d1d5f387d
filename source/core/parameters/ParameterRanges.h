#pragma once

#include "ParameterDefinitions.h"

#include <juce_core/juce_core.h>

// The parameters' value ranges exactly as the host parameters hold them, and the value a host
// parameter settles on when set to a plain value. The processor builds its host parameters from
// these ranges; the offline tool, which has no host parameters, keeps its values through them so
// that both run the audio path on the same numbers.
namespace velmora
{
// Continuous kinds: their own range (0.1 steps, or logarithmic for frequencies); switches 0 to 1 in
// steps of 1; choices 0 to count - 1, rounded to the nearest index.
juce::NormalisableRange<float> rangeOf (Param p);

// The normalised value of a plain one, snapped to the range first, as the host parameters convert.
float normalisedOf (Param p, float plainValue);
// The plain value of a normalised one (limited to 0..1), snapped to the range.
float plainOf (Param p, float normalisedValue);

// The raw value the parameter holds after a user edit to the plain value (snapped, clamped, and
// rounded through the normalised value as the host parameter stores it).
float heldValueOf (Param p, float plainValue);

// The raw value of a new instance.
inline float defaultValueOf (Param p) { return plainOf (p, normalisedOf (p, definitionOf (p).defaultValue)); }
} // namespace velmora
