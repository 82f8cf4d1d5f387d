/*
 * Draws the glow, button face and text that the editor's painting shares, and keeps a powered flag
 * in a component's own property set. setSectionPowered writes that flag and isSectionPowered reads
 * it back, so the two need no other link. The drawing functions keep nothing between calls, but
 * they leave their last colour or gradient set on the Graphics they are given.
 */
#include "LookPrimitives.h"

#include "Palette.h"
#include "core/compat/JuceCompat.h"

namespace velmora
{
bool isSectionPowered (const juce::Component& component)
{
    return component.getProperties().getWithDefault (sectionPoweredProperty, true);
}

void setSectionPowered (juce::Component& component, bool powered)
{
    component.getProperties().set (sectionPoweredProperty, powered);
}

void drawGlow (juce::Graphics& g, juce::Point<float> centre, float radius, float alpha)
{
    juce::ColourGradient glow (palette::accent.withAlpha (alpha), centre,
                               palette::accent.withAlpha (0.0f), centre.translated (radius, 0.0f), true);
    // The glow drops faster than a straight fade: with alpha 0.5 it is 0.12 at 45% of the radius,
    // not 0.275.
    glow.addColour (0.45, palette::accent.withAlpha (0.24f * alpha));
    g.setGradientFill (glow);
    g.fillEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
}

void drawButtonFace (juce::Graphics& g, juce::Rectangle<float> r, bool on, bool highlighted, bool enabled)
{
    // A disabled button shows neither the lit nor the highlighted look, whatever the other flags
    // say.
    const bool onLit = on && enabled;
    const bool hiLit = highlighted && enabled;

    if (onLit || hiLit)
    {
        // The strokes all end 3 px inside r but start 3 px outside, 1 px outside and 1 px inside
        // it, so the faint layers add up towards the face.
        g.setColour (palette::accent.withAlpha (onLit ? 0.035f : 0.02f));
        g.drawRoundedRectangle (r, 6.0f, 6.0f);
        g.drawRoundedRectangle (r.reduced (1.0f), 6.0f, 4.0f);
        g.drawRoundedRectangle (r.reduced (2.0f), 6.0f, 2.0f);
    }

    const auto f = r.reduced (2.0f);
    juce::ColourGradient face (juce::Colour (onLit ? 0xFF104138 : 0xFF17242B), f.getTopLeft(),
                               juce::Colour (0xFF050B0E), f.getBottomRight(), false);
    face.addColour (0.5, juce::Colour (onLit ? 0xFF062820 : 0xFF0C151A));
    g.setGradientFill (face);
    g.fillRoundedRectangle (f, 5.0f);

    if (onLit)
    {
        g.setColour (palette::accent);
        g.drawRoundedRectangle (f, 5.0f, 1.2f);
    }
    else
    {
        g.setColour (juce::Colour (hiLit ? 0xFF8FABB9 : 0xFF536B79));
        g.drawRoundedRectangle (f, 5.0f, 0.8f);
    }

    g.setColour (juce::Colours::white.withAlpha (onLit ? 0.1f : 0.04f));
    // Shortened by the corner radius at both ends to stay off the rounded corners.
    g.drawLine (f.getX() + 5.0f, f.getY() + 1.0f, f.getRight() - 5.0f, f.getY() + 1.0f, 0.7f);
}

juce::PathStrokeType strokeOf (float thickness)
{
    return { thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
}

void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box, float height, juce::Colour colour,
               juce::Justification justification, bool kerned)
{
    constexpr float kerning = 0.12f;
    g.setFont (kerned ? compat::makeKernedFont (height, kerning) : compat::makeFont (height));
    g.setColour (colour);
    g.drawText (text, box, justification, true);
}
} // namespace velmora
