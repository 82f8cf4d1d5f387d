#include "WindowCanvas.h"

#include "Palette.h"
#include "SectionPainting.h"

#include <cmath>

WindowCanvas::WindowCanvas (juce::Component& w, Painter painter) : window (w), paintBackdrop (std::move (painter)) {}

void WindowCanvas::setSize (int width, int height)
{
    if (width == windowSize.x && height == windowSize.y)
        return;

    windowSize = { juce::jmax (1, width), juce::jmax (1, height) };
    backdrop = {}; // made again, at the scale it is drawn at, on its next use
}

void WindowCanvas::invalidate (juce::Rectangle<int> area)
{
    stale.add (area.getIntersection ({ windowSize.x, windowSize.y }));
}

void WindowCanvas::makeBackdrop (float scale)
{
    // Opaque: every pixel of the backdrop is covered by the window's own background fill.
    backdropScale = scale;
    backdrop = juce::Image (juce::Image::RGB, juce::jmax (1, (int) std::ceil ((float) windowSize.x * scale)),
                            juce::jmax (1, (int) std::ceil ((float) windowSize.y * scale)), false);
    stale = juce::Rectangle<int> (windowSize.x, windowSize.y);
}

void WindowCanvas::drawBackdrop (juce::Graphics& g)
{
    if (! caching)
    {
        paintBackdrop (g);
        return;
    }

    // The backdrop is kept in the pixels it is shown in: the display's scale times any scale the
    // host gives the window, as g's transform holds it. A copy at another scale would be stretched
    // and soft beside what the parts draw live.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! backdrop.isValid() || ! juce::approximatelyEqual (scale, backdropScale))
        makeBackdrop (scale);

    if (! stale.isEmpty())
    {
        // The stale areas in the image's pixels, widened to whole pixels.
        juce::RectangleList<int> pixels;
        for (const auto& area : stale)
            pixels.add ((area.toFloat() * scale).getSmallestIntegerContainer());

        // JUCE's rasteriser moves a path's edges that lie beyond the clip's bounding box to just
        // inside it, which changes the last column by a step of anti-aliasing. Two corner pixels
        // (plain background, drawn again unchanged) keep that box the whole image, so an area
        // drawn again matches a drawing of the whole backdrop pixel for pixel.
        pixels.add ({ 0, 0, 1, 1 });
        pixels.add ({ backdrop.getWidth() - 1, backdrop.getHeight() - 1, 1, 1 });

        juce::Graphics canvas (backdrop);
        canvas.reduceClipRegion (pixels);
        canvas.addTransform (juce::AffineTransform::scale (scale));
        paintBackdrop (canvas);
        stale.clear();
    }

    // An opaque image at a whole-pixel offset, one image pixel to one pixel shown: the pixels are
    // copied exactly.
    if (scale == 1.0f)
        g.drawImageAt (backdrop, 0, 0);
    else
        g.drawImageTransformed (backdrop, juce::AffineTransform::scale (1.0f / scale));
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
