/*
 * Paints the live part of the tuner from one display state and a choice of strobe or needle. The
 * status and the well come first, then the chosen display clipped to the well, then the readouts
 * and the note row. One factor, 1 while tracking and 0.48 otherwise, is passed down as e to fade
 * the strobe, the needle and the readouts. Positions are window coordinates and have to agree with
 * the repaint areas in TunerPanel.cpp.
 */
#include "TunerPanelPainting.h"

#include "LookPrimitives.h"
#include "Palette.h"

#include <cmath>

namespace velmora
{
namespace
{
constexpr float centreX = 540.0f;

// The well that holds the strobe or the needle; the displays are clipped to its inside.
const juce::Rectangle<float> wellBounds { 45.0f, 585.0f, 990.0f, 151.0f };
// One pixel in from wellBounds on each side, which keeps the display off the well's edge.
const juce::Rectangle<float> wellInside { 46.0f, 586.0f, 988.0f, 149.0f };

void drawLine (juce::Graphics& g, juce::Colour colour, float x1, float y1, float x2, float y2, float thickness)
{
    g.setColour (colour);
    g.drawLine (x1, y1, x2, y2, thickness);
}

//==============================================================================
// Strobe: a row of bowed bars, 32 pixels apart, offset by the strobe phase. Two halos light the
// bars left and right of the centre; the bars shorten and bow more towards the ends of the well.
constexpr float strobeCentreY = 660.0f;
constexpr float strobePeriod = 32.0f;
constexpr float barWidth = 15.0f;
constexpr float haloRadius = 125.0f;
const float haloCentres[] = { 307.0f, 773.0f };

void drawStrobeHalos (juce::Graphics& g, float e)
{
    for (const float cx : haloCentres)
    {
        juce::ColourGradient halo (palette::accent.withAlpha (0.44f * e), cx, strobeCentreY,
                                   palette::accent.withAlpha (0.0f), cx + haloRadius, strobeCentreY, true);
        halo.addColour (0.35, palette::accent.withAlpha (0.2f * e));
        halo.addColour (0.7, palette::accent.withAlpha (0.045f * e));
        g.setGradientFill (halo);
        g.fillEllipse (cx - haloRadius, strobeCentreY - haloRadius, 2.0f * haloRadius, 2.0f * haloRadius);
    }
}

void drawStrobeBar (juce::Graphics& g, float x, float e)
{
    // u runs from -1 to 1 across the well, 495 being half its width. At the centre half is 65; at
    // either edge h is 0.5 and half is about 46. The 0.32 limit acts only past the edges, from
    // about u = 1.17.
    const float u = (x - centreX) / 495.0f;
    const float h = std::max (1.0f - u * u / 2.0f, 0.32f);
    const float half = 65.0f * std::sqrt (h);
    // The ends shift by slant and the control point by as much the other way, so the curve's
    // midpoint stays at x and bars off the centre bulge towards it.
    const float slant = 11.0f * u;
    const float top = strobeCentreY - half, bottom = strobeCentreY + half;

    // Brightness under the two halos.
    const auto halo = [x] (float cx) { const float d = (x - cx) / 77.0f; return std::exp (-d * d); };
    // Each term is 1 at its halo's centre and about 0.37 at 77 pixels from it; the factor 1.18
    // below clips to the full accent near the centres.
    const float lit = halo (haloCentres[1]) + halo (haloCentres[0]);
    const auto colour = juce::Colour (0xFF32434B).interpolatedWith (palette::accent, juce::jlimit (0.0f, 1.0f, 1.18f * lit));

    juce::Path bar;
    bar.startNewSubPath (x + slant, top);
    bar.quadraticTo (x - slant, strobeCentreY, x + slant, bottom);
    bar.lineTo (x + slant + barWidth, bottom);
    // The way back up repeats the left curve moved right by barWidth, so the bar is equally wide
    // at every height.
    bar.quadraticTo (x - slant + barWidth, strobeCentreY, x + slant + barWidth, top);
    bar.closeSubPath();

    const auto ends = colour.darker (0.52f).withAlpha (e);
    juce::ColourGradient fill (ends, x, top, ends, x, bottom, false);
    fill.addColour (0.5, colour.withAlpha (e));
    g.setGradientFill (fill);
    g.fillPath (bar);

    if (lit > 0.35f)
    {
        g.setColour (palette::accent.withAlpha (lit * 0.07f * e));
        g.strokePath (bar, strokeOf (8.0f));
    }
}

void drawStrobe (juce::Graphics& g, double phase, float e)
{
    drawStrobeHalos (g, e);

    // Bar k's left end sits at k + 45 + phase; from -64 to 1120 the bars cover the whole well for
    // any phase in [0, 32).
    for (int k = -64; k <= 1120; k += (int) strobePeriod)
        drawStrobeBar (g, (float) k + 45.0f + (float) phase, e);

    drawGlow (g, { centreX, 589.0f }, 57.0f, 0.14f * e);
    drawGlow (g, { centreX, 729.0f }, 50.0f, 0.11f * e);

    const auto accentE = palette::accent.withAlpha (e);
    // The faint 10 wide line runs the full height; the solid ones mark only the ends, 14 pixels at
    // the top and 13 at the bottom, so the bars stay visible between them.
    drawLine (g, accentE.withMultipliedAlpha (0.14f), centreX, 586.0f, centreX, 735.0f, 10.0f);
    drawLine (g, accentE, centreX, 586.0f, centreX, 600.0f, 2.7f);
    drawLine (g, accentE, centreX, 722.0f, centreX, 735.0f, 2.7f);

    drawLine (g, juce::Colour (0xFF6E929E).withAlpha (0.24f), 46.0f, strobeCentreY, 1034.0f, strobeCentreY, 0.6f);
}

//==============================================================================
// Needle: a -50..+50 cent scale, 80 pixels per 10 cents around the centre.
constexpr float pixelsPerCent = 8.0f;
constexpr double scaleCents = 50.0;

void drawNeedleScale (juce::Graphics& g)
{
    drawLine (g, juce::Colour (0xFF6C8796), 100.0f, 710.0f, 980.0f, 710.0f, 1.0f);

    for (int v = -5; v <= 5; ++v)
    {
        // 80 is 10 cents at pixelsPerCent, so the marks and needleX must change together: v = -5
        // is x = 140 and v = 5 is x = 940.
        const float x = centreX + 80.0f * (float) v;
        const bool centre = v == 0;
        const auto colour = centre ? palette::accent.withAlpha (0.6f) : palette::muted.withAlpha (0.75f);
        drawLine (g, colour, x, centre ? 679.0f : 697.0f, x, 720.0f, centre ? 1.5f : 1.0f);
        drawText (g, juce::String (10 * v), { juce::roundToInt (x) - 20, 591, 40, 17 }, 11.0f, colour,
                  juce::Justification::centred);
    }
}

void drawNeedle (juce::Graphics& g, double cents, float e)
{
    drawGlow (g, { centreX, 668.0f }, 125.0f, 0.16f * e);
    drawNeedleScale (g);

    const float x = needleX (cents);
    const auto accentE = palette::accent.withAlpha (e);
    drawLine (g, accentE.withMultipliedAlpha (0.06f), x, 617.0f, x, 719.0f, 19.0f);
    drawLine (g, accentE.withMultipliedAlpha (0.15f), x, 617.0f, x, 719.0f, 8.0f);
    drawLine (g, accentE, x, 617.0f, x, 719.0f, 2.7f);

    juce::Path tip;
    tip.addTriangle (x - 5.0f, 613.0f, x + 5.0f, 613.0f, x, 621.0f);
    g.setColour (accentE);
    g.fillPath (tip);
}

//==============================================================================
void drawNoteRow (juce::Graphics& g, int lastNote, juce::Colour accentE)
{
    // Note 69 gives 9; a negative note gives -1, which matches no cell. TunerPanel::shownNow uses
    // the same rule to decide when the row is repainted.
    const int litClass = lastNote >= 0 ? lastNote % 12 : -1;
    for (int i = 0; i < 12; ++i)
    {
        // Cells 52 wide every 55 pixels leave gaps of 3; the last ends at 868, inside the
        // noteRowArea that TunerPanel repaints.
        const juce::Rectangle<int> cell (211 + 55 * i, 742, 52, 28);
        const bool lit = i == litClass;
        if (lit)
            drawButtonFace (g, cell.toFloat(), true, false, true);
        drawText (g, pitchClassName (i), cell, 14.0f, lit ? accentE : palette::muted, juce::Justification::centred);
    }
}
} // namespace

// TunerPanel also compares this value to tell whether the needle moved, so drawing and repainting
// agree. 12.5 cents gives 640.
float needleX (double cents) noexcept
{
    // The model keeps cents within +-50; anything beyond rests at the end of the scale.
    return centreX + pixelsPerCent * (float) juce::jlimit (-scaleCents, scaleCents, cents);
}

void paintTunerPanel (juce::Graphics& g, const TunerDisplay& display, bool needleDisplay)
{
    // Everything that shows the reading fades to this while the last reading is only held.
    const float e = display.tracking ? 1.0f : 0.48f;
    const auto accentE = palette::accent.withAlpha (e);

    // This box and the two readout boxes below lie 2 pixels inside the matching areas in
    // TunerPanel.cpp; move both together, or a changed text is only partly repainted.
    drawText (g, statusText (display), { 735, 470, 198, 20 }, 10.0f, display.tracking ? palette::accent : palette::muted,
              juce::Justification::centredRight, true);
    drawLine (g, juce::Colour (0xFF2D414C), 43.0f, 499.0f, 1037.0f, 499.0f, 0.6f);

    g.setColour (juce::Colour (0xFF030A0D));
    g.fillRoundedRectangle (wellBounds, 5.0f);
    g.setColour (juce::Colour (0xFF3D5563));
    g.drawRoundedRectangle (wellBounds, 5.0f, 0.7f);

    {
        // Restores the clip at the end of this block; without it the readouts and note row below
        // would be cut away.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path inside;
        inside.addRoundedRectangle (wellInside, 4.0f);
        g.reduceClipRegion (inside);

        if (needleDisplay)
            drawNeedle (g, display.cents, e);
        else
            drawStrobe (g, display.strobePhase, e);
    }

    drawGlow (g, { centreX, 540.0f }, 75.0f, 0.075f * e);
    drawText (g, noteText (display), { 438, 504, 202, 52 }, 49.0f, accentE, juce::Justification::centred);
    drawText (g, centsText (display), { 438, 556, 202, 24 }, 17.0f, accentE, juce::Justification::centred);

    drawNoteRow (g, display.lastNote, accentE);
    drawLine (g, juce::Colour (0xFF314B59), 43.0f, 775.0f, 1037.0f, 775.0f, 0.6f);
}
} // namespace velmora
