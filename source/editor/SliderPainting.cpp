// The knob and linear-slider drawings of VelmoraLook.

#include "VelmoraLook.h"

#include "LookPrimitives.h"
#include "Palette.h"

#include <cmath>

using namespace velmora;

namespace
{
// Framework angle convention: 0 points up and angles grow clockwise.
juce::Point<float> onCircle (float cx, float cy, float radius, float angle)
{
    // Screen y grows downwards, hence the minus: angle 0 gives (cx, cy - radius) and a quarter
    // turn gives (cx + radius, cy).
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}

juce::Path arc (float cx, float cy, float radius, float from, float to)
{
    juce::Path p;
    p.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
    return p;
}

void fillCircle (juce::Graphics& g, float cx, float cy, float radius)
{
    g.fillEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);
}

void drawScale (juce::Graphics& g, float cx, float cy, float radius, float start, float end, bool powered)
{
    // 41 marks make 40 equal gaps; every fifth one is major, nine in all, and i = 20 lies midway
    // between start and end.
    for (int i = 0; i <= 40; ++i)
    {
        const bool major = i % 5 == 0;
        const float a = start + ((float) i / 40.0f) * (end - start);
        const auto inner = onCircle (cx, cy, major ? radius - 2.5f : radius, a);
        const auto outer = onCircle (cx, cy, radius + 2.0f, a);
        const juce::uint32 colour = powered ? (major ? 0xFFA4B8C1 : 0xFF627985) : (major ? 0xFF4C5358 : 0xFF30363B);
        g.setColour (juce::Colour (colour));
        g.drawLine ({ inner, outer }, major ? 1.2f : 0.7f);
    }
}

// Strokes the dark track over the whole range, then the part from start to the current angle on
// top; an unpowered knob gets that part in plain grey and returns before the glow.
void drawValueArcs (juce::Graphics& g, float cx, float cy, float arcR, float start, float end, float angle, bool powered)
{
    g.setColour (juce::Colour (0xFF000708));
    g.strokePath (arc (cx, cy, arcR, start, end), strokeOf (5.0f));

    const auto value = arc (cx, cy, arcR, start, angle);
    if (! powered)
    {
        g.setColour (juce::Colour (0xFF384047));
        g.strokePath (value, strokeOf (2.0f));
        return;
    }

    // Translucent strokes from wide to narrow add up towards the middle: j = 4 is 18 wide at alpha
    // 0.025, j = 1 is 6 wide at 0.1. The two brighter strokes must follow, or the glow would tint
    // them.
    for (int j = 4; j >= 1; --j)
    {
        g.setColour (palette::accent.withAlpha (0.025f * (float) (5 - j)));
        g.strokePath (value, strokeOf (4.0f * (float) j + 2.0f));
    }
    g.setColour (palette::accent);
    g.strokePath (value, strokeOf (3.6f));
    g.setColour (juce::Colour (0xFF79FFEC).withAlpha (0.7f));
    g.strokePath (value, strokeOf (1.0f));
}

// Five layers, each wider and lower than the one above it.
void drawDropShadow (juce::Graphics& g, float cx, float cy, float knobR)
{
    g.setColour (juce::Colours::black.withAlpha (0.13f));
    for (int k = 5; k >= 1; --k)
    {
        const float grow = (float) k;
        // The top drops by grow while the diameter gains twice that, so the bottom drops by three
        // times grow: at k = 5 the layer reaches 5 pixels past the sides and 15 below the knob.
        g.fillEllipse (cx - knobR - grow, cy - knobR + grow, 2.0f * (knobR + grow), 2.0f * (knobR + grow));
    }
}

// Stacks shrinking discs, each leaving a ring of the one before visible: with knobR = 24 their
// radii are 24, 22.3 and 20.5. Drawn in another order, the larger discs would hide the rest.
void drawKnobBody (juce::Graphics& g, float cx, float cy, float knobR, bool powered)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (powered ? 0xFF84969E : 0xFF424A4F), cx - knobR, cy - knobR,
                                             juce::Colour (0xFF000609), cx + knobR, cy + knobR, false));
    fillCircle (g, cx, cy, knobR);
    g.setColour (juce::Colour (0xFF020608));
    fillCircle (g, cx, cy, knobR - 1.7f);

    const float f = knobR - 3.5f;
    juce::ColourGradient face (juce::Colour (powered ? 0xFF304048 : 0xFF20262A), cx - f, cy - f,
                               juce::Colour (powered ? 0xFF071014 : 0xFF080C0E), cx + f, cy + f, false);
    face.addColour (0.36, juce::Colour (powered ? 0xFF18262D : 0xFF141A1E));
    face.addColour (0.8, juce::Colour (powered ? 0xFF0B171C : 0xFF0C1114));
    g.setGradientFill (face);
    fillCircle (g, cx, cy, f);

    // A radial highlight centred up and left of the middle. Its radius is about 2.05 f, beyond the
    // furthest point of the face, so it thins out towards the lower right without a visible edge.
    g.setGradientFill (juce::ColourGradient (palette::text.withAlpha (powered ? 0.1f : 0.025f), cx - 0.4f * f, cy - 0.5f * f,
                                             palette::text.withAlpha (0.0f), cx + f, cy + f, true));
    fillCircle (g, cx, cy, f);
    g.setColour (juce::Colour (0xFF708891).withAlpha (0.45f));
    g.drawEllipse (cx - f, cy - f, 2.0f * f, 2.0f * f, 0.7f);

    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.strokePath (arc (cx, cy, f - 1.0f, -1.1f, 0.9f), strokeOf (1.0f));
}
} // namespace

void VelmoraLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                                    float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const float cx = (float) x + (float) width / 2.0f;
    const float cy = (float) y + (float) height / 2.0f;
    // The smaller side decides, so the knob stays round and fits: 100 by 80 gives radius 34, arcR
    // 26 and knobR 24.
    const float radius = (float) juce::jmin (width, height) / 2.0f - 6.0f;
    const float angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const float arcR = radius - 8.0f;
    const float knobR = radius - 10.0f;
    const bool powered = isSectionPowered (slider);

    if (powered)
        drawGlow (g, { cx, cy }, radius + 13.0f, 0.065f);

    // The shadow goes under the arcs so that it does not darken them, and the body comes last
    // because it covers the inner edge of the track.
    drawScale (g, cx, cy, radius, rotaryStartAngle, rotaryEndAngle, powered);
    drawDropShadow (g, cx, cy, knobR);
    drawValueArcs (g, cx, cy, arcR, rotaryStartAngle, rotaryEndAngle, angle, powered);
    drawKnobBody (g, cx, cy, knobR, powered);

    // Must match the face radius in drawKnobBody, so that the pointer, which ends at 0.9 f, stays
    // on the face.
    const float f = knobR - 3.5f;
    const juce::Line<float> pointer (onCircle (cx, cy, 0.48f * f, angle), onCircle (cx, cy, 0.9f * f, angle));
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawLine ({ pointer.getStart().translated (1.0f, 1.0f), pointer.getEnd().translated (1.0f, 1.0f) }, 3.2f);
    g.setColour (powered ? palette::text : juce::Colour (0xFF788288));
    g.drawLine (pointer, 2.1f);
}

void VelmoraLook::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float, float,
                                    juce::Slider::SliderStyle, juce::Slider& slider)
{
    const float left = (float) x + 6.0f;
    const float right = (float) (x + width) - 6.0f;
    const float cy = (float) y + (float) height / 2.0f;
    // jlimit needs left <= right, so the slider must be at least 12 wide. Keeping pos 6 from
    // either end also keeps the 12 wide thumb inside the bounds.
    const float pos = juce::jlimit (left, right, sliderPos);
    // The fill starts at 0 when the range holds it (Mid Gain), else at the range's start.
    const float zero = juce::jlimit (left, right, (float) slider.getPositionOfValue (juce::jmax (0.0, slider.getMinimum())));
    const bool powered = isSectionPowered (slider);

    g.setColour (juce::Colour (0xFF02090C));
    g.fillRoundedRectangle (left, cy - 3.0f, right - left, 6.0f, 3.0f);
    g.setColour (juce::Colour (0xFF445D69));
    g.drawLine (left, cy + 3.0f, right, cy + 3.0f, 1.0f);

    if (powered)
    {
        g.setColour (palette::accent.withAlpha (0.18f));
        g.drawLine (zero, cy, pos, cy, 6.0f);
        g.setColour (palette::accent);
    }
    else
    {
        g.setColour (juce::Colour (0xFF56616A));
    }
    // The ends may come in either order: pos can lie on either side of zero when the range has
    // values below 0.
    g.drawLine (zero, cy, pos, cy, 2.0f);

    // This mark stays at the middle of the track, whatever value lies there.
    const float mid = (left + right) / 2.0f;
    g.setColour (palette::muted);
    g.drawLine (mid, cy - 7.0f, mid, cy - 5.0f, 1.0f);

    drawButtonFace (g, { pos - 6.0f, cy - 10.0f, 12.0f, 20.0f }, false, false, powered);
    g.setColour (powered ? palette::accent : palette::unpoweredText);
    g.drawLine (pos, cy - 5.0f, pos, cy + 5.0f, 1.4f);
}
