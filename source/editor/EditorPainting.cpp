// Everything in the window that is not a child control: background, header, section panels with
// their captions and icons, meters and readouts, the tuner panel and the dialog's dimming.

#include "VelmoraEditor.h"

#include "Icons.h"
#include "LookPrimitives.h"
#include "Palette.h"
#include "SectionPainting.h"
#include "TunerPanelPainting.h"
#include "compat/JuceCompat.h"
#include "processor/VelmoraProcessor.h"

using namespace velmora;

namespace
{
constexpr float kerning = 0.12f;

// Leaves its font and colour set on the graphics context, so callers set their own colour again
// before they stroke or fill. Text too long for its box ends in an ellipsis.
void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box, float height, juce::Colour colour,
               juce::Justification justification, bool kerned = false)
{
    g.setFont (kerned ? compat::makeKernedFont (height, kerning) : compat::makeFont (height));
    g.setColour (colour);
    g.drawText (text, box, justification, true);
}

void paintBackground (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    g.fillAll (palette::background);
    // A radial gradient: the second point only sets the radius, here 380 pixels around the middle
    // of the top edge. Beyond that the plain background colour continues.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF1B2931), 540.0f, 0.0f, palette::background, 540.0f, 380.0f, true));
    g.fillRect (bounds);

    drawGlow (g, { 60.0f, 370.0f }, 175.0f, 0.035f);
    drawGlow (g, { 1015.0f, 365.0f }, 175.0f, 0.035f);

    // The frame follows the window, so it encloses the tuner panel when that is open.
    g.setColour (juce::Colour (0xFF3B4E59));
    g.drawRoundedRectangle (bounds.toFloat().reduced (9.0f), 10.0f, 0.7f);
}

void paintHeader (juce::Graphics& g)
{
    const auto left = juce::Justification::centredLeft;
    drawText (g, "VELMORA", { 30, 17, 557, 37 }, 26.0f, palette::text, left, true);
    drawText (g, "Quorvane.  /  Guitar DI Prep  /  v1.0.0", { 32, 57, 554, 20 }, 11.0f, palette::muted, left, true);
    drawText (g, "USER PRESETS", { 604, 60, 208, 18 }, 10.0f, juce::Colour (0xFF809AA8), left, true);

    g.setColour (juce::Colour (0xFF293B46));
    g.drawLine (20.0f, 88.0f, 1060.0f, 88.0f, 0.6f);
}

// The icon paths are stroked without a transform, so they must already be in window coordinates.
// Input, tuner and output have no power switch and keep the normal text colour.
void paintCaptionsAndIcons (juce::Graphics& g, bool gateOn, bool eqOn)
{
    const auto gateColour = gateOn ? palette::text : palette::dim;
    const auto eqColour = eqOn ? palette::text : palette::dim;
    const auto centred = juce::Justification::centred;
    const auto left = juce::Justification::centredLeft;

    drawText (g, "INPUT", { 20, 108, 130, 29 }, 16.0f, palette::text, centred, true);
    drawText (g, "NOISE GATE", { 202, 108, 130, 29 }, 16.0f, gateColour, left, true);
    drawText (g, "DI EQ", { 458, 108, 190, 29 }, 16.0f, eqColour, left, true);
    drawText (g, "TUNER", { 824, 108, 86, 29 }, 16.0f, palette::text, left, true);
    drawText (g, "OUTPUT", { 930, 108, 130, 29 }, 16.0f, palette::text, centred, true);

    g.setColour (gateColour);
    g.strokePath (icons::gate(), strokeOf (1.5f));
    g.setColour (eqColour);
    g.strokePath (icons::eq(), strokeOf (1.6f));
    g.setColour (palette::text);
    g.strokePath (icons::tuner(), strokeOf (1.6f));

    // The gate shows its bypass in its readouts instead.
    if (! eqOn)
        drawText (g, "BYPASSED", { 599, 111, 109, 24 }, 10.0f, palette::dim, juce::Justification::centredRight, true);
}

void paintChainChevrons (juce::Graphics& g)
{
    g.setColour (palette::muted.withAlpha (0.6f));
    // Each x is the middle of a gap between two panels: the input panel ends at 150 and the gate
    // starts at 160, giving 155. The others follow in the same way from 395 and 405, 775 and 785,
    // 920 and 930.
    for (const float x : { 155.0f, 400.0f, 780.0f, 925.0f })
    {
        juce::Path chevron;
        chevron.startNewSubPath (x - 2.0f, 248.0f);
        chevron.lineTo (x + 2.0f, 252.0f);
        chevron.lineTo (x - 2.0f, 256.0f);
        g.strokePath (chevron, strokeOf (1.0f));
    }
}

// Bars and numbers use the same values, which updateMeters() prepared on the last tick, so they
// agree with each other. The text has one decimal, for example -12.34 becomes "-12.3 dBFS".
void paintMeters (juce::Graphics& g, float inputDb, float outputDb)
{
    drawMeter (g, { 31, 151, 106, 93 }, inputDb);
    drawMeter (g, { 941, 151, 106, 93 }, outputDb);
    drawText (g, juce::String (inputDb, 1) + " dBFS", { 25, 245, 120, 16 }, 10.0f, palette::muted, juce::Justification::centred);
    drawText (g, juce::String (outputDb, 1) + " dBFS", { 935, 245, 120, 16 }, 10.0f, palette::muted, juce::Justification::centred);
}

// With the gate off, the number gives way to "OFF" whatever the processor last stored as its gain
// reduction.
void paintGateReadouts (juce::Graphics& g, bool gateOn, float gainReductionDb)
{
    drawText (g, gateOn ? "Gain reduction" : "Gate bypassed", { 181, 340, 123, 20 }, 11.0f,
              gateOn ? palette::muted : palette::dim, juce::Justification::centredLeft);
    drawText (g, gateOn ? juce::String (gainReductionDb, 1) + " dB" : juce::String ("OFF"), { 298, 340, 72, 20 }, 14.0f,
              gateOn ? palette::accent : palette::dim, juce::Justification::centredRight);
}

void paintEqCaptions (juce::Graphics& g, bool eqOn)
{
    const auto centred = juce::Justification::centred;
    const auto slopeColour = eqOn ? palette::muted : palette::dim;
    drawText (g, "Slope", { 419, 337, 102, 20 }, 13.0f, slopeColour, centred);
    drawText (g, "Slope", { 659, 337, 102, 20 }, 13.0f, slopeColour, centred);

    // The range captions below are fixed text and do not follow the parameters' ranges.
    const juce::Colour rangeColour (eqOn ? 0xFF8BA5B3 : 0xFF59636A);
    drawText (g, "20 - 500 Hz", { 419, 391, 102, 13 }, 10.0f, rangeColour, centred);
    drawText (g, "1 - 20 kHz", { 659, 391, 102, 13 }, 10.0f, rangeColour, centred);
}

void paintTunerTile (juce::Graphics& g, bool tunerOpen)
{
    // Drawn before the texts so that it stays behind them.
    if (tunerOpen)
        drawGlow (g, { 852.0f, 218.0f }, 55.0f, 0.1f);

    const auto centred = juce::Justification::centred;
    drawText (g, "Chromatic", { 795, 252, 115, 20 }, 12.0f, palette::muted, centred);
    drawText (g, "Guitar / Bass", { 795, 273, 115, 20 }, 12.0f, palette::muted, centred);
    drawText (g, "Mute Output", { 795, 311, 115, 22 }, 13.0f, palette::text, centred);
    drawText (g, "while tuning", { 795, 332, 115, 18 }, 11.0f, palette::muted, centred);
}
} // namespace

// Works from back to front, as later drawing covers earlier: background, panels, inset boxes,
// captions and values, then the tuner panel and the dialog's backdrop. JUCE paints child
// components after this function, so the controls appear on top of it. The two switches are read
// once, which keeps all parts of one frame in the same state.
void VelmoraEditor::paint (juce::Graphics& g)
{
    const bool gateOn = audioProcessor.getRawValue (Param::gateOn) > 0.5f;
    const bool eqOn = audioProcessor.getRawValue (Param::eqOn) > 0.5f;

    paintBackground (g, getLocalBounds());
    paintHeader (g);

    for (const auto& panel : { juce::Rectangle<int> (20, 96, 130, 319), gateRect, eqRect,
                               juce::Rectangle<int> (785, 96, 135, 319), juce::Rectangle<int> (930, 96, 130, 319) })
    {
        // Only the gate and the EQ can look switched off; a rectangle equal to neither counts as
        // powered.
        const bool powered = panel == gateRect ? gateOn : panel == eqRect ? eqOn : true;
        drawSectionPanel (g, panel.toFloat(), 8.0f, powered);
        g.setColour (juce::Colour (0xFF263943));
        // The line under the captions, 10 pixels short of the panel on both sides. Captions end at
        // 137 and the inset boxes begin at 158, so 145 is clear of both.
        g.fillRect (panel.getX() + 10, 145, panel.getWidth() - 20, 1);
    }

    drawInsetBox (g, { 170.0f, 158.0f, 215.0f, 245.0f }, gateOn);
    // Each box is one pixel wider than its knob on either side: 414 to 526 around a knob from 415
    // to 525.
    for (const float x : { 414.0f, 534.0f, 654.0f })
        drawInsetBox (g, { x, 158.0f, 112.0f, 245.0f }, eqOn);
    drawInsetBox (g, { 795.0f, 158.0f, 115.0f, 245.0f }, true);

    paintCaptionsAndIcons (g, gateOn, eqOn);
    paintChainChevrons (g);
    paintMeters (g, inputMeterDb, outputMeterDb);
    // Read from the atomic at paint time, without the per-tick step that the two peak meters go
    // through.
    paintGateReadouts (g, gateOn, audioProcessor.gainReductionDb.load());
    paintEqCaptions (g, eqOn);
    paintTunerTile (g, tunerOpen);

    drawText (g, "INPUT  >  NOISE GATE  >  EQ  >  TUNER  >  OUTPUT", { 25, 423, 1030, 19 }, 10.0f,
              juce::Colour (0xFF8FA6B3), juce::Justification::centred, true);

    if (tunerOpen)
    {
        drawSectionPanel (g, { 20.0f, 455.0f, 1040.0f, 360.0f }, 8.0f, true);
        drawText (g, "CHROMATIC TUNER", { 43, 465, 530, 28 }, 15.0f, palette::text, juce::Justification::centredLeft, true);
        // True selects the needle view. The test is the exact complement of the "< 0.5" in
        // updateButtonTexts(), so the lit button and the picture agree.
        paintTunerPanel (g, tunerDisplay, audioProcessor.getRawValue (Param::tunerMode) >= 0.5f);
    }

    if (presetPanel.isVisible())
    {
        // Comes last so that it veils everything painted above, while the dialog's own backdrop is
        // drawn over the veil at full strength.
        g.fillAll (palette::background.withAlpha (0.87f));
        drawSectionPanel (g, presetPanel.getBounds().toFloat(), 8.0f, true);
    }
}
