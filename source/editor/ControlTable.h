#pragma once

#include "core/parameters/ParameterDefinitions.h"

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

struct SliderRow
{
    const char* name; // component name and caption text
    Param param;      // its ID is also the component ID
};

constexpr std::array<SliderRow, numSliders> sliderRows { {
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

// The two drawn as horizontal bars; the others are rotary knobs.
constexpr bool isHorizontal (int index) noexcept { return index == midGain || index == reference; }

} // namespace velmora::controls
