/*
 * Builds the EQ panel's controls, places them, follows the parameters and draws what lies behind
 * the controls. The constructor binds the switch to its parameter and lets the slope buttons write
 * theirs; refresh() then reads the values back and updates texts and powered look. A click on a
 * slope button therefore becomes visible only with the next refresh(). Rectangles are written in
 * window coordinates throughout, in resized() as well as in paintBackdrop().
 */
#include "EqSection.h"

#include "ControlTable.h"
#include "Icons.h"
#include "LookPrimitives.h"
#include "Palette.h"
#include "SectionPainting.h"
#include "processor/VelmoraProcessor.h"

using namespace velmora;

// switchAttachment refers to eqSwitch, so it has to be declared after it: members are built in
// declaration order and destroyed in reverse, and the attachment must go first.
EqSection::EqSection (WindowCanvas& c, VelmoraProcessor& p)
    : ChainSection (c, { 405, 96, 370, 319 }),
      lowCut (p, controls::lowCut),
      midFreq (p, controls::midFreq),
      highCut (p, controls::highCut),
      midGain (p, controls::midGain),
      lowSlopeButton (p, Param::lowSlope),
      highSlopeButton (p, Param::highSlope),
      processor (p),
      switchAttachment (p.parameters, idOf (Param::eqOn), eqSwitch)
{
    for (auto* knob : { &lowCut, &midFreq, &highCut, &midGain })
    {
        // Slider before label: the label's bounds overlap the slider's, and the child added later
        // lies in front.
        addAndMakeVisible (knob->slider);
        addAndMakeVisible (knob->label);
    }
    for (auto* child : std::initializer_list<juce::Component*> { &eqSwitch, &lowSlopeButton, &highSlopeButton })
        addAndMakeVisible (child);

    eqSwitch.setComponentID ("eqSwitch");
    eqSwitch.setTooltip ("Enable or bypass the DI EQ.");
    midFreq.slider.setTooltip ("Logarithmic: 150 Hz to 5 kHz. Noon = 866 Hz. Type gain into Mid Gain below.");

    // The slope buttons never toggle themselves: their texts come from the parameters on the
    // next tick.
    const auto stepSlope = [this] (Param slope)
    {
        // Wraps from the last choice to the first: with n choices, index n - 1 gives n % n = 0.
        const int next = (juce::roundToInt (processor.getRawValue (slope)) + 1) % (int) slopeChoices.size();
        processor.setParameterFromUi (slope, (float) next);
    };
    lowSlopeButton.onClick = [stepSlope] { stepSlope (Param::lowSlope); };
    highSlopeButton.onClick = [stepSlope] { stepSlope (Param::highSlope); };
}

void EqSection::resized()
{
    // The three frequency knobs sit 120 pixels apart.
    int k = 0;
    // The list order sets the column, with x = 415, 535 and 655. Against the section's own corner
    // at 405, 96, the first knob starts 10 pixels in and 64 down.
    for (auto* knob : { &lowCut, &midFreq, &highCut })
    {
        placeInWindow (knob->slider, { 415 + 120 * k, 160, 110, 175 });
        placeInWindow (knob->label, { 415 + 120 * k, 283, 110, 25 });
        ++k;
    }

    placeInWindow (midGain.slider, { 535, 358, 110, 45 });
    placeInWindow (midGain.label, { 535, 337, 110, 20 });
    placeInWindow (eqSwitch, { 716, 109, 48, 28 });
    placeInWindow (lowSlopeButton, { 419, 358, 102, 32 });
    placeInWindow (highSlopeButton, { 659, 358, 102, 32 });
}

void EqSection::refresh()
{
    // eqSwitch is not passed on, since it is the control that turns the section back on.
    showPowered (processor.getRawValue (Param::eqOn) > 0.5f, { &lowCut, &midFreq, &highCut, &midGain },
                 { &lowSlopeButton, &highSlopeButton });

    const auto slopeText = [this] (Param slope)
    {
        // Clamped so that a value outside the list still picks an existing text.
        const int index = juce::jlimit (0, (int) slopeChoices.size() - 1, juce::roundToInt (processor.getRawValue (slope)));
        return juce::String (slopeChoices[(size_t) index]);
    };
    lowSlopeButton.setButtonText (slopeText (Param::lowSlope));
    highSlopeButton.setButtonText (slopeText (Param::highSlope));
}

void EqSection::paintBackdrop (juce::Graphics& g)
{
    // Takes the section's shown state instead of reading the parameter again, so the backdrop goes
    // by the same state as the knobs.
    const bool powered = isShownPowered();
    const auto colour = powered ? palette::text : palette::dim;
    const auto centred = juce::Justification::centred;

    paintPanel (g, powered);
    for (const float x : { 414.0f, 534.0f, 654.0f })
        drawInsetBox (g, { x, 158.0f, 112.0f, 245.0f }, powered);

    drawText (g, "DI EQ", { 458, 108, 190, 29 }, 16.0f, colour, juce::Justification::centredLeft, true);
    g.setColour (colour);
    g.strokePath (icons::eq(), strokeOf (1.6f));

    // Right-aligned to end at 599 + 109 = 708, just left of the switch at 716.
    if (! powered)
        drawText (g, "BYPASSED", { 599, 111, 109, 24 }, 10.0f, palette::dim, juce::Justification::centredRight, true);

    const auto slopeColour = powered ? palette::muted : palette::dim;
    drawText (g, "Slope", { 419, 337, 102, 20 }, 13.0f, slopeColour, centred);
    drawText (g, "Slope", { 659, 337, 102, 20 }, 13.0f, slopeColour, centred);

    const juce::Colour rangeColour (powered ? 0xFF8BA5B3 : 0xFF59636A);
    drawText (g, "20 - 500 Hz", { 419, 391, 102, 13 }, 10.0f, rangeColour, centred);
    drawText (g, "1 - 20 kHz", { 659, 391, 102, 13 }, 10.0f, rangeColour, centred);
}
