/*
 * Builds the noise gate's controls and keeps them, the badge and the readout in step with the
 * processor. refresh() is the only place that reads the parameters and the gain reduction; it
 * passes the power state to showPowered() and stores the readout's text. The two paint methods
 * work from that shown state and never ask the processor, so a change appears only after the next
 * refresh(). Static parts are drawn in paintBackdrop(), the changing number in paintLive().
 */
#include "GateSection.h"

#include "ControlTable.h"
#include "Icons.h"
#include "LookPrimitives.h"
#include "Palette.h"
#include "SectionPainting.h"
#include "processor/VelmoraProcessor.h"

using namespace velmora;

namespace
{
// Both drawn into and repainted by this one rectangle, so the area asked for always matches the
// text's box.
const juce::Rectangle<int> readoutBox { 298, 340, 72, 20 };
} // namespace

// The attachment keeps gateSwitch and its parameter equal in both directions, so the switch needs
// no click handler. It is declared after the switch in the class, hence built after it and
// destroyed before it.
GateSection::GateSection (WindowCanvas& c, VelmoraProcessor& p)
    : ChainSection (c, { 160, 96, 235, 319 }),
      threshold (p, controls::threshold),
      speed (p, controls::speed),
      gateModeButton (p, Param::gateMode),
      processor (p),
      switchAttachment (p.parameters, idOf (Param::gateOn), gateSwitch)
{
    for (auto* child : std::initializer_list<juce::Component*> { &threshold.slider, &threshold.label, &speed.slider,
                                                                 &speed.label, &gateSwitch, &gateModeButton })
        addAndMakeVisible (child);

    gateSwitch.setComponentID ("gateSwitch");
    gateSwitch.setTooltip ("Enable or bypass the noise gate.");
    speed.slider.setTooltip ("Clockwise = faster opening and closing. Smooth and Tight use different timing ranges.");

    // The badge never toggles itself: its text and state come from the parameter on the next tick.
    gateModeButton.onClick = [this]
    { processor.setParameterFromUi (Param::gateMode, 1.0f - processor.getRawValue (Param::gateMode)); };
}

void GateSection::resized()
{
    // Each caption (y 283 to 308) lies inside its slider's bounds (160 to 335), above the 25
    // pixels asked for the value box.
    placeInWindow (threshold.slider, { 170, 160, 106, 175 });
    placeInWindow (threshold.label, { 170, 283, 106, 25 });
    placeInWindow (speed.slider, { 281, 160, 106, 175 });
    placeInWindow (speed.label, { 281, 283, 106, 25 });
    placeInWindow (gateSwitch, { 337, 109, 48, 28 });
    placeInWindow (gateModeButton, { 208, 367, 139, 29 });
}

void GateSection::refresh()
{
    const bool powered = processor.getRawValue (Param::gateOn) > 0.5f;
    showPowered (powered, { &threshold, &speed }, { &gateModeButton });

    const bool tight = processor.getRawValue (Param::gateMode) > 0.5f;
    gateModeButton.setButtonText (tight ? "TIGHT" : "SMOOTH");
    // A notification here would count as a click and run onClick, which would flip the parameter
    // back.
    gateModeButton.setToggleState (tight, juce::dontSendNotification);

    // Comparing the rounded text rather than the number saves repaints: 3.12 and 3.14 both read
    // "3.1 dB".
    auto readout = powered ? juce::String (processor.getGainReductionDb(), 1) + " dB" : juce::String ("OFF");
    if (readout != shownReadout)
    {
        shownReadout = std::move (readout);
        repaintWindowArea (readoutBox);
    }
}

void GateSection::paintBackdrop (juce::Graphics& g)
{
    const bool powered = isShownPowered();
    const auto colour = powered ? palette::text : palette::dim;

    paintPanel (g, powered);
    drawInsetBox (g, { 170.0f, 158.0f, 215.0f, 245.0f }, powered);
    drawText (g, "NOISE GATE", { 202, 108, 130, 29 }, 16.0f, colour, juce::Justification::centredLeft, true);
    g.setColour (colour);
    g.strokePath (icons::gate(), strokeOf (1.5f));

    // The gate shows its bypass in its readouts rather than with a badge.
    drawText (g, powered ? "Gain reduction" : "Gate bypassed", { 181, 340, 123, 20 }, 11.0f,
              powered ? palette::muted : palette::dim, juce::Justification::centredLeft);
}

void GateSection::paintLive (juce::Graphics& g)
{
    const bool powered = isShownPowered();
    drawText (g, shownReadout, readoutBox, 14.0f, powered ? palette::accent : palette::dim, juce::Justification::centredRight);
}
