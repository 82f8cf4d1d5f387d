#include "Knob.h"

#include "ControlTable.h"
#include "FrequencyText.h"
#include "LookPrimitives.h"
#include "Palette.h"
#include "core/compat/JuceCompat.h"
#include "processor/VelmoraProcessor.h"

#include <cmath>

using namespace velmora;

namespace
{
constexpr float rotaryStart = 1.25f * juce::MathConstants<float>::pi; // 225 degrees
constexpr float rotaryEnd = 2.75f * juce::MathConstants<float>::pi;   // 495 degrees: gap at the bottom

// The value box's unit: the parameter's own, except the gate's speed, which has none and shows
// as a percentage of its travel.
juce::String suffixFor (int index, const ParameterDefinition& definition)
{
    if (index == controls::speed)
        return " %";
    return juce::String (" ") + definition.unit;
}

// Typed text that is not a finite number ("nan", "inf", "1e999") reads as the slider's current
// value: nothing changes and the box shows that value again.
void refuseNonFiniteText (juce::Slider& slider)
{
    slider.valueFromTextFunction = [&slider, parse = slider.valueFromTextFunction] (const juce::String& text)
    {
        // Checked on the text as well: a parameter's own conversion clamps infinity to an end
        // of its range, which would pass as a finite value.
        if (! std::isfinite (text.getDoubleValue()))
            return slider.getValue();

        const double value = parse != nullptr ? parse (text) : text.getDoubleValue();
        return std::isfinite (value) ? value : slider.getValue();
    };
}
} // namespace

Knob::Knob (VelmoraProcessor& processor, int index)
{
    const auto& row = controls::sliderRows[(size_t) index];
    const auto& definition = definitionOf (row.param);
    const juce::String id (definition.id);
    auto& parameter = processor.parameter (row.param);
    const bool horizontal = controls::isHorizontal (index);

    slider.setName (row.name);
    // A screen reader names the knob by its parameter ("Gate Threshold"), so its caption is left
    // out of what the reader sees.
    slider.setTitle (definition.name);
    label.setAccessible (false);
    slider.setComponentID (id);
    slider.setSliderStyle (horizontal ? juce::Slider::LinearHorizontal : juce::Slider::RotaryHorizontalVerticalDrag);
    if (index == controls::reference)
        slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 90, 25);
    else
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 100, 25);
    slider.setDoubleClickReturnValue (true, parameter.convertFrom0to1 (parameter.getDefaultValue()),
                                      juce::ModifierKeys::altModifier);
    slider.setRotaryParameters (rotaryStart, rotaryEnd, true);
    slider.setTextValueSuffix (suffixFor (index, definition));

    // The attachment installs the parameter's own text functions; the frequency knobs replace
    // them afterwards with their Hz / kHz texts.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.parameters, id, slider);
    if (definition.kind == ParameterKind::frequency)
    {
        slider.textFromValueFunction = frequencyToText;
        slider.valueFromTextFunction = textToFrequency;
        slider.setTextValueSuffix ({});
    }
    refuseNonFiniteText (slider);

    // The input and output values float under their knobs without a box.
    if (index == controls::inputTrim || index == controls::outputLevel)
    {
        slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00000000));
        slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    }

    label.setFont (compat::makeFont (index == controls::reference ? 11.0f : 14.0f));
    label.setText (row.name, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, palette::text);
}

void Knob::setPowered (bool powered)
{
    setSectionPowered (slider, powered);
    label.setColour (juce::Label::textColourId, powered ? palette::text : palette::unpoweredText);
}
