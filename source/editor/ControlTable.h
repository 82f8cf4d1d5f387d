#pragma once

#include <array>

// The window's nine sliders: their captions and the parameters they are attached to. The index is
// how the window names a knob (VelmoraEditor::getKnob).
namespace velmora::controls
{
enum SliderIndex
{
    inputTrim,
    threshold,
    speed,
    lowCut,
    midFreq,
    highCut,
    outputLevel,
    midGain,
    reference,
    numSliders
};

struct SliderSpec
{
    const char* name;        // component name and caption text
    const char* parameterId; // also the component ID
};

constexpr std::array<SliderSpec, numSliders> sliderSpecs { {
    { "Input Trim", "input" },
    { "Threshold", "threshold" },
    { "Speed", "speed" },
    { "Low Cut", "lowHz" },
    { "Mid Freq", "mudHz" },
    { "High Cut", "highHz" },
    { "Output Level", "output" },
    { "Mid Gain", "mudDb" },
    { "A4 REFERENCE", "reference" },
} };

constexpr bool isLinear (int index) noexcept { return index == midGain || index == reference; }

// Sliders dimmed with the noise gate and with the EQ when their section is bypassed.
constexpr std::array<int, 2> gateSliders { threshold, speed };
constexpr std::array<int, 4> eqSliders { lowCut, midFreq, highCut, midGain };

// dB per octave of the five slope choices.
constexpr std::array<int, 5> slopeTable { 6, 12, 24, 36, 48 };
} // namespace velmora::controls
