#pragma once

#include "processor/ParameterDefinitions.h"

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
    const char* name; // component name and caption text
    Param param;      // its ID is also the component ID
};

constexpr std::array<SliderSpec, numSliders> sliderSpecs { {
    { "Input Trim", Param::input },
    { "Threshold", Param::threshold },
    { "Speed", Param::speed },
    { "Low Cut", Param::lowHz },
    { "Mid Freq", Param::mudHz },
    { "High Cut", Param::highHz },
    { "Output Level", Param::output },
    { "Mid Gain", Param::mudDb },
    { "A4 REFERENCE", Param::reference },
} };

constexpr bool isLinear (int index) noexcept { return index == midGain || index == reference; }

// Sliders dimmed with the noise gate and with the EQ when their section is bypassed.
constexpr std::array<int, 2> gateSliders { threshold, speed };
constexpr std::array<int, 4> eqSliders { lowCut, midFreq, highCut, midGain };

} // namespace velmora::controls
