/*
 * Draws the window's fixed decoration with functions that keep no state and expect a graphics
 * context in window coordinates. The background fills the whole clip, so it has to run before the
 * header and the chain marks, which draw over it at fixed positions whatever the window's size.
 */
#include "WindowPainting.h"

#include "LookPrimitives.h"
#include "Palette.h"

namespace velmora
{
void paintWindowBackground (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    g.fillAll (palette::background);
    // Radial, centred at (540, 0) with a radius of 380. It ends in the colour already filled, so
    // no edge shows where it stops.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF1B2931), 540.0f, 0.0f, palette::background, 540.0f, 380.0f, true));
    g.fillRect (bounds);

    drawGlow (g, { 60.0f, 370.0f }, 175.0f, 0.035f);
    drawGlow (g, { 1015.0f, 365.0f }, 175.0f, 0.035f);

    g.setColour (juce::Colour (0xFF3B4E59));
    g.drawRoundedRectangle (bounds.toFloat().reduced (9.0f), 10.0f, 0.7f);
}

void paintHeader (juce::Graphics& g)
{
    const auto left = juce::Justification::centredLeft;
    drawText (g, "VELMORA", { 30, 17, 557, 37 }, 26.0f, palette::text, left, true);
    drawText (g, VELMORA_COMPANY_NAME "  /  Guitar DI Prep  /  v" VELMORA_VERSION, { 32, 57, 554, 20 }, 11.0f, palette::muted, left, true);
    drawText (g, "USER PRESETS", { 604, 60, 208, 18 }, 10.0f, juce::Colour (0xFF809AA8), left, true);

    g.setColour (juce::Colour (0xFF293B46));
    g.drawLine (20.0f, 88.0f, 1060.0f, 88.0f, 0.6f);
}

void paintChainMarks (juce::Graphics& g)
{
    g.setColour (palette::muted.withAlpha (0.6f));
    for (const float x : { 155.0f, 400.0f, 780.0f, 925.0f })
    {
        // For x = 155 the stroke runs from (153, 248) to the point at (157, 252) and back to (153,
        // 256).
        juce::Path chevron;
        chevron.startNewSubPath (x - 2.0f, 248.0f);
        chevron.lineTo (x + 2.0f, 252.0f);
        chevron.lineTo (x - 2.0f, 256.0f);
        g.strokePath (chevron, strokeOf (1.0f));
    }

    drawText (g, "INPUT  >  NOISE GATE  >  EQ  >  TUNER  >  OUTPUT", { 25, 423, 1030, 19 }, 10.0f,
              juce::Colour (0xFF8FA6B3), juce::Justification::centred, true);
}
} // namespace velmora
