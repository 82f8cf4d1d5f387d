#include "WindowCanvas.h"

#include "Palette.h"
#include "SectionPainting.h"

WindowCanvas::WindowCanvas (juce::Component& w, Painter painter) : window (w), paintBackdrop (std::move (painter)) {}

void WindowCanvas::setSize (int width, int height)
{
    if (backdrop.isValid() && backdrop.getWidth() == width && backdrop.getHeight() == height)
        return;

    // Opaque: every pixel of the backdrop is covered by the window's own background fill.
    backdrop = juce::Image (juce::Image::RGB, juce::jmax (1, width), juce::jmax (1, height), false);
    stale = backdrop.getBounds();
}

void WindowCanvas::invalidate (juce::Rectangle<int> area)
{
    stale.add (area.getIntersection (backdrop.getBounds()));
}

void WindowCanvas::drawBackdrop (juce::Graphics& g)
{
    if (! stale.isEmpty())
    {
        // JUCE's rasteriser moves a path's edges that lie beyond the clip's bounding box to just
        // inside it, which changes the last column by a step of anti-aliasing. Two corner pixels
        // (plain background, drawn again unchanged) keep that box the whole window, so an area
        // drawn again matches a drawing of the whole backdrop pixel for pixel.
        stale.add ({ 0, 0, 1, 1 });
        stale.add ({ backdrop.getWidth() - 1, backdrop.getHeight() - 1, 1, 1 });

        juce::Graphics canvas (backdrop);
        canvas.reduceClipRegion (stale);
        paintBackdrop (canvas);
        stale.clear();
    }

    // An opaque image at a whole-pixel offset: the pixels are copied exactly.
    g.drawImageAt (backdrop, 0, 0);
}

void WindowCanvas::setShade (std::optional<juce::Rectangle<int>> panelBounds) { shadedPanel = panelBounds; }

void WindowCanvas::drawShade (juce::Graphics& g) const
{
    if (! shadedPanel.has_value())
        return;

    g.setColour (velmora::palette::background.withAlpha (0.87f));
    g.fillAll();
    velmora::drawSectionPanel (g, shadedPanel->toFloat(), 8.0f, true);
}

juce::Point<int> WindowCanvas::originOf (const juce::Component& component) const
{
    return window.getLocalPoint (&component, juce::Point<int>());
}
