// The 30 Hz refresh: meters, section states, badges and button texts, the preset strip, the tuner
// model, repaint.

#include "VelmoraEditor.h"

#include "LookPrimitives.h"
#include "MeterBallistics.h"
#include "Palette.h"
#include "processor/VelmoraProcessor.h"

using namespace velmora;

namespace
{
constexpr int presetRefreshTicks = 60; // about every two seconds
} // namespace

// All state is brought up to date before the repaint at the end, so the next frame shows this
// tick's values.
void VelmoraEditor::timerCallback()
{
    updateSectionPower();
    updateMeters();
    updateButtonTexts();

    if (audioProcessor.isPresetDirty() != shownPresetDirty)
        refreshPresetList (false);

    // Also catches preset files added or removed outside the plug-in.
    if (++refreshCounter >= presetRefreshTicks)
    {
        // A refresh caused by the dirty flag leaves this counter alone, so the periodic one keeps
        // its own rhythm.
        refreshCounter = 0;
        refreshPresetList (false);
    }

    if (tunerOpen)
        updateTuner();

    repaint();
}

// Sets a property and a label colour but never disables anything, so the controls of a bypassed
// section can still be adjusted.
void VelmoraEditor::updateSectionPower()
{
    const bool gateOn = audioProcessor.getRawValue (Param::gateOn) > 0.5f;
    const bool eqOn = audioProcessor.getRawValue (Param::eqOn) > 0.5f;

    const auto setPowered = [] (juce::Component& c, bool powered) { c.getProperties().set (sectionPoweredProperty, powered); };
    const auto setSliderPowered = [this, setPowered] (int index, bool powered)
    {
        setPowered (sliders[(size_t) index], powered);
        sliderLabels[(size_t) index].setColour (juce::Label::textColourId, powered ? palette::text : palette::unpoweredText);
    };

    for (const int index : controls::gateSliders)
        setSliderPowered (index, gateOn);
    for (const int index : controls::eqSliders)
        setSliderPowered (index, eqOn);

    setPowered (gateModeButton, gateOn);
    setPowered (lowSlopeButton, eqOn);
    setPowered (highSlopeButton, eqOn);
}

// Run this once per tick and from one place. The shown value is fed back in as the starting point
// of the next, and a second exchange straight after the first would usually find a peak of 0.
void VelmoraEditor::updateMeters()
{
    // The exchange restarts the audio thread's max-hold without losing a peak stored in between.
    inputMeterDb = meter::nextShownDb (inputMeterDb, audioProcessor.inputPeak.exchange (0.0f));
    outputMeterDb = meter::nextShownDb (outputMeterDb, audioProcessor.outputPeak.exchange (0.0f));
}

void VelmoraEditor::updateButtonTexts()
{
    const bool tight = audioProcessor.getRawValue (Param::gateMode) > 0.5f;
    gateModeButton.setButtonText (tight ? "TIGHT" : "SMOOTH");
    // Without notification, because this only mirrors the parameter and must not act like a click.
    gateModeButton.setToggleState (tight, juce::dontSendNotification);

    const bool strobe = audioProcessor.getRawValue (Param::tunerMode) < 0.5f;
    strobeButton.setToggleState (strobe, juce::dontSendNotification);
    needleButton.setToggleState (! strobe, juce::dontSendNotification);

    const auto slopeText = [this] (Param p)
    {
        // The clamp keeps the lookup inside the table even if the rounded value is out of range.
        const int index = juce::jlimit (0, (int) controls::slopeTable.size() - 1, juce::roundToInt (audioProcessor.getRawValue (p)));
        return juce::String (controls::slopeTable[(size_t) index]) + " dB/oct";
    };
    lowSlopeButton.setButtonText (slopeText (Param::lowSlope));
    highSlopeButton.setButtonText (slopeText (Param::highSlope));

    tunerOpenButton.setButtonText (tunerOpen ? "Close tuner" : "Open tuner");
}
