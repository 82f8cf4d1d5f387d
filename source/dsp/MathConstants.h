#pragma once

// pi and 2 pi to the last bit of a double, for code below JUCE (juce::MathConstants<double> holds
// the same values).
namespace velmora
{
constexpr double pi = 3.14159265358979323846264338327950288;
constexpr double twoPi = 2.0 * pi; // doubling is exact: the same double as 2 pi rounded once
} // namespace velmora
