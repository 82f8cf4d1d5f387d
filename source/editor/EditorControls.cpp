// Building the window's controls: styles, attachments, handlers, IDs and tooltips.

#include "VelmoraEditor.h"

#include "FrequencyText.h"
#include "Palette.h"
#include "compat/JuceCompat.h"
#include "processor/VelmoraProcessor.h"

#include <cmath>

using namespace velmora;
using velmora::controls::sliderSpecs;

namespace
{
// JUCE measures rotary angles clockwise from twelve o'clock, so the sweep covers 270 degrees from
// lower left to lower right. Its middle is 360 degrees, which puts half of the travel straight up.
constexpr float rotaryStart = 1.25f * juce::MathConstants<float>::pi; // 225 degrees
constexpr float rotaryEnd = 2.75f * juce::MathConstants<float>::pi;   // 495 degrees: gap at the bottom

// The order of the tests decides: speed and the reference are recognised by index whatever their
// IDs look like, and an ID that matches nothing here falls through to decibels.
juce::String suffixFor (int index, const juce::String& parameterId)
{
    if (index == controls::speed)
        return " %";
    if (parameterId.endsWith ("Hz") || index == controls::reference)
        return " Hz";
    return " dB";
}

// Typed text that is not a finite number ("nan", "inf", "1e999") reads as the slider's current
// value: nothing changes and the box shows that value again.
void refuseNonFiniteText (juce::Slider& slider)
{
    // The capture copies the parser that is installed at this moment and the new function then
    // takes its place, so the wrapper calls the old parser and not itself. The reference to the
    // slider stays valid because the slider owns the function.
    slider.valueFromTextFunction = [&slider, parse = slider.valueFromTextFunction] (const juce::String& text)
    {
        // Checked on the text as well: a parameter's own conversion clamps infinity to an end
        // of its range, which would pass as a finite value.
        if (! std::isfinite (text.getDoubleValue()))
            return slider.getValue();

        // The test above sees only the leading number: "2.5 kHz" passes it as 2.5, and the parser
        // then gets the whole text. Text without a number counts as 0 there and is passed on too.
        // The parser's own result is tested again because it may compute something else from the
        // same text.
        const double value = parse != nullptr ? parse (text) : text.getDoubleValue();
        return std::isfinite (value) ? value : slider.getValue();
    };
}
} // namespace

// One index ties together a row of sliderSpecs, a slider and its label, so the arrays and the
// controls:: constants must keep the same order. Inside the loop the order matters as well:
// attachment first, then the frequency texts, then the guard around the parser.
void VelmoraEditor::setUpSliders()
{
    for (int i = 0; i < controls::numSliders; ++i)
    {
        auto& slider = sliders[(size_t) i];
        auto& label = sliderLabels[(size_t) i];
        const juce::String id (sliderSpecs[(size_t) i].parameterId);
        // Each ID in sliderSpecs must exist in the parameter tree, because getParameter returns
        // null for an unknown one and the result is dereferenced at once.
        auto& parameter = *audioProcessor.parameters.getParameter (id);
        const bool linear = controls::isLinear (i);

        addAndMakeVisible (slider);
        slider.setName (sliderSpecs[(size_t) i].name);
        slider.setComponentID (id);
        slider.setSliderStyle (linear ? juce::Slider::LinearHorizontal : juce::Slider::RotaryHorizontalVerticalDrag);
        if (i == controls::reference)
            slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 90, 25);
        else
            slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 100, 25);
        // getDefaultValue is normalised to 0..1, while the slider works in real units, hence the
        // conversion. Alt with a single click resets as well.
        slider.setDoubleClickReturnValue (true, parameter.convertFrom0to1 (parameter.getDefaultValue()),
                                          juce::ModifierKeys::altModifier);
        // The final argument stops a drag at the ends, so the knob cannot jump from its maximum to
        // its minimum.
        slider.setRotaryParameters (rotaryStart, rotaryEnd, true);
        slider.setTextValueSuffix (suffixFor (i, id));

        // The attachment installs the parameter's own text functions; the frequency knobs replace
        // them afterwards with their Hz / kHz texts.
        sliderAttachments.push_back (std::make_unique<SliderAttachment> (audioProcessor.parameters, id, slider));
        if (id.endsWith ("Hz"))
        {
            slider.textFromValueFunction = frequencyToText;
            slider.valueFromTextFunction = textToFrequency;
            // A slider appends its suffix even to text from a custom function, so leaving " Hz" in
            // place would print the unit twice.
            slider.setTextValueSuffix ({});
        }
        // Has to come after every other assignment to valueFromTextFunction: a later one would
        // replace the guard instead of being wrapped by it.
        refuseNonFiniteText (slider);

        label.setFont (compat::makeFont (i == controls::reference ? 11.0f : 14.0f));
        label.setText (sliderSpecs[(size_t) i].name, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::textColourId, palette::text);
        addAndMakeVisible (label);
    }

    // The input and output values float under their knobs without a box.
    for (auto i : { controls::inputTrim, controls::outputLevel })
    {
        sliders[(size_t) i].setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00000000));
        sliders[(size_t) i].setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    }

    sliders[controls::reference].setTooltip ("Reference for A4: 400 to 480 Hz. Double-click resets to 440 Hz.");
    sliders[controls::speed].setTooltip ("Clockwise = faster opening and closing. Smooth and Tight use different timing ranges.");
    // Noon is the geometric mean of the ends, sqrt (150 * 5000) = 866 Hz. The text is fixed and
    // has to be changed by hand if the range changes.
    sliders[controls::midFreq].setTooltip ("Logarithmic: 150 Hz to 5 kHz. Noon = 866 Hz. Type gain into Mid Gain below.");
}

// Two kinds of button meet here. The toggles are bound to parameters by attachments; the others
// write through setParameterFromUi or call setTunerOpen, and updateButtonTexts() later shows the
// outcome.
void VelmoraEditor::setUpButtons()
{
    auto& apvts = audioProcessor.parameters;

    for (auto* toggle : { &gateSwitch, &eqSwitch, &muteSwitch, &tileMuteSwitch })
        addAndMakeVisible (toggle);

    // Both mute switches share "tunerMute", so each follows the other through its attachment.
    buttonAttachments.push_back (std::make_unique<ButtonAttachment> (apvts, "gateOn", gateSwitch));
    buttonAttachments.push_back (std::make_unique<ButtonAttachment> (apvts, "eqOn", eqSwitch));
    buttonAttachments.push_back (std::make_unique<ButtonAttachment> (apvts, "tunerMute", muteSwitch));
    buttonAttachments.push_back (std::make_unique<ButtonAttachment> (apvts, "tunerMute", tileMuteSwitch));

    for (auto* button : { &gateModeButton, &lowSlopeButton, &highSlopeButton, &tunerOpenButton, &tunerCloseButton,
                          &saveButton, &saveAsButton, &renameButton, &deleteButton, &resetButton, &strobeButton,
                          &needleButton })
        addAndMakeVisible (button);

    // The step buttons never toggle themselves: their texts and states come from the parameters
    // on the next refresh tick.
    gateModeButton.onClick = [this]
    {
        // Flips a parameter that holds 0 or 1: 1 - 0 = 1 and 1 - 1 = 0.
        audioProcessor.setParameterFromUi ("gateMode", 1.0f - audioProcessor.getRawValue (Param::gateMode));
    };

    // Steps forward and wraps at the end of the table: with three entries, index 2 gives (2 + 1) %
    // 3 = 0. Rounding comes first because the raw value is a float.
    const auto stepSlope = [this] (const char* id, Param p)
    {
        const int next = (juce::roundToInt (audioProcessor.getRawValue (p)) + 1) % (int) controls::slopeTable.size();
        audioProcessor.setParameterFromUi (id, (float) next);
    };
    lowSlopeButton.onClick = [stepSlope] { stepSlope ("lowSlope", Param::lowSlope); };
    highSlopeButton.onClick = [stepSlope] { stepSlope ("highSlope", Param::highSlope); };

    tunerOpenButton.onClick = [this] { setTunerOpen (! tunerOpen); };
    tunerCloseButton.onClick = [this] { setTunerOpen (false); };

    // Each of the pair writes its own fixed value instead of flipping, so pressing the active one
    // again changes nothing.
    strobeButton.onClick = [this] { audioProcessor.setParameterFromUi ("tunerMode", 0.0f); };
    needleButton.onClick = [this] { audioProcessor.setParameterFromUi ("tunerMode", 1.0f); };
    strobeButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    needleButton.setConnectedEdges (juce::Button::ConnectedOnLeft);

    tunerOpenButton.setComponentID ("tunerOpenButton");
    tileMuteSwitch.setComponentID ("tileMuteSwitch");
    gateSwitch.setComponentID ("gateSwitch");
    eqSwitch.setComponentID ("eqSwitch");
    muteSwitch.setComponentID ("muteSwitch");

    tileMuteSwitch.setTooltip ("Mute output while the tuner is open. This preference is saved with presets.");
    gateSwitch.setTooltip ("Enable or bypass the noise gate.");
    eqSwitch.setTooltip ("Enable or bypass the DI EQ.");
}

void VelmoraEditor::setUpPresetControls()
{
    presetBox.setComponentID ("presets");
    nameEditor.setComponentID ("presetName");
    presetBox.setTextWhenNothingSelected ("Your saved presets");
    addAndMakeVisible (presetBox);

    // Added without being made visible, so the dialog starts hidden; paint() looks at its
    // visibility to decide on the dimming.
    addChildComponent (presetPanel);
    // The editor's paint() draws the dialog's background, so the panel must not claim to cover
    // what lies behind it.
    presetPanel.setOpaque (false);
    presetPanel.setAlwaysOnTop (true);
    for (auto* child : std::initializer_list<juce::Component*> { &dialogTitle, &dialogMessage, &nameEditor, &okButton,
                                                                 &cancelButton })
        presetPanel.addAndMakeVisible (child);

    dialogTitle.setFont (compat::makeFont (19.0f));
    dialogTitle.setColour (juce::Label::textColourId, palette::accent);
    dialogMessage.setColour (juce::Label::textColourId, juce::Colours::white);
    nameEditor.setColour (juce::TextEditor::backgroundColourId, palette::background);
    nameEditor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    nameEditor.setInputRestrictions (80);
    connectPresetStrip();

    refreshPresetList (false);
}
