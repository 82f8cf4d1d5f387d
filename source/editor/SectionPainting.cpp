/*
 * Draws panels, inset boxes and the level meter in layers from back to front, so each call must
 * stay after the ones it covers. The functions keep no state, but leave their last colour,
 * gradient or font set on the graphics context. The meter lights its segments through the same
 * test that callers can use on its own.
 */
#include "SectionPainting.h"

#include "Palette.h"
#include "core/compat/JuceCompat.h"

namespace velmora
{
void drawSectionPanel (juce::Graphics& g, juce::Rectangle<float> r, float corner, bool powered)
{
    // Moved 2 down and grown by 4, the shadow shows 2 pixels at the left and right and 6 below,
    // and nothing above.
    g.setColour (juce::Colours::black.withAlpha (0.65f));
    g.fillRoundedRectangle (r.getX() - 2.0f, r.getY() + 2.0f, r.getWidth() + 4.0f, r.getHeight() + 4.0f, corner + 2.0f);

    juce::ColourGradient body (juce::Colour (powered ? 0xFF1F2A2F : 0xFF111416), r.getTopLeft(),
                               juce::Colour (powered ? 0xFF080F12 : 0xFF050607), r.getBottomRight(), false);
    body.addColour (0.4, juce::Colour (powered ? 0xFF101A1F : 0xFF0A0C0D));
    body.addColour (0.75, juce::Colour (powered ? 0xFF0B1216 : 0xFF07090A));
    g.setGradientFill (body);
    g.fillRoundedRectangle (r, corner);

    g.setColour (juce::Colour (powered ? 0xFF45555E : 0xFF282E32));
    g.drawRoundedRectangle (r.reduced (0.5f), corner, 0.8f);

    g.setColour (juce::Colours::white.withAlpha (0.035f));
    g.drawRoundedRectangle (r.reduced (2.0f), corner - 1.0f, 0.6f);
}

void drawInsetBox (juce::Graphics& g, juce::Rectangle<float> r, bool lit)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (lit ? 0xFF1B262C : 0xFF121619), r.getTopLeft(),
                                             juce::Colour (lit ? 0xFF0B1216 : 0xFF080B0D), r.getBottomRight(), false));
    g.fillRoundedRectangle (r, 5.0f);
    g.setColour (juce::Colours::white.withAlpha (0.055f));
    g.drawRoundedRectangle (r, 5.0f, 0.7f);
}

namespace meter
{
bool isSegmentLit (int segment, float levelDb) noexcept
{
    // Maps -60 to 0 dB onto 0 to 1 and clamps the rest: -30 dB gives 0.5, which lights segments 0
    // to 11.
    const float n = juce::jlimit (0.0f, 1.0f, (levelDb - floorDb) / -floorDb);
    // The strict test keeps segment 0 dark at the floor, where n is 0.
    return n > (float) segment / (float) segments;
}
} // namespace meter

void drawMeter (juce::Graphics& g, juce::Rectangle<int> area, float levelDb)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    const juce::Rectangle<float> body ((float) (x + 30), (float) y, (float) (w - 40), (float) h);
    g.setColour (juce::Colour (0xFF02080B));
    g.fillRoundedRectangle (body, 3.0f);
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.drawRoundedRectangle (body, 3.0f, 0.6f);

    const float step = (float) (h - 8) / (float) meter::segments;
    // Leaves 5 pixels inside the body at either side: with w = 106 the columns are 25 wide, start
    // at x + 35 and x + 66 and end at x + 91, in a body that ends at x + 96.
    const float columnWidth = (float) (w - 56) / 2.0f;
    const float bottom = (float) (y + h - 6);
    const float columns[] = { (float) (x + 35), (float) (x + 35) + columnWidth + 6.0f };

    for (int i = 0; i < meter::segments; ++i)
    {
        const float sy = bottom - (float) i * step;
        // Segments 19 to 21 light above -12.5 dB or higher, 22 and 23 above -5 dB or higher.
        const auto colour = i >= 22 ? juce::Colour (0xFFFF7253) : i >= 19 ? juce::Colour (0xFFEEE38B) : palette::accent;
        const bool lit = meter::isSegmentLit (i, levelDb);

        for (const float sx : columns)
        {
            if (lit)
            {
                g.setColour (colour.withAlpha (0.1f));
                g.fillRoundedRectangle (sx - 2.0f, sy - 1.0f, columnWidth + 4.0f, 4.5f, 1.0f);
                g.setColour (colour);
            }
            else
            {
                g.setColour (juce::Colour (0xFF30434C));
            }

            g.fillRect (sx, sy, columnWidth, 2.7f);

            if (lit)
            {
                g.setColour (juce::Colours::white.withAlpha (0.3f));
                g.drawLine (sx, sy, sx + columnWidth, sy, 0.5f);
            }
        }
    }

    g.setFont (compat::makeFont (11.0f));
    g.setColour (palette::muted);
    // Multiplying before the integer division keeps rounding from adding up: with h = 248 the
    // offsets run 0, 47, 95 and so on to 239.
    for (int k = 0; k <= 5; ++k)
        g.drawText (juce::String (-12 * k), x, y + ((h - 9) * k) / 5 - 1, 25, 13, juce::Justification::centredRight, true);
}
} // namespace velmora
