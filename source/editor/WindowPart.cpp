/*
 * Lets a part paint and place its children in window coordinates by shifting them by its origin,
 * which is asked of the canvas at each use and so stays right when the part moves.
 */
#include "WindowPart.h"

#include "PartGroup.h"

WindowPart::WindowPart (WindowCanvas& c) : canvas (c) {}

void WindowPart::paint (juce::Graphics& g)
{
    const auto origin = canvas.originOf (*this);
    // For a part at (100, 50), window point (120, 80) now lands on the part's own (20, 30).
    g.setOrigin (-origin);

    if (isOpaque())
        canvas.drawBackdrop (g);

    paintLive (g);

    if (canvas.isShaded())
    {
        // A child part paints over this one, so it dims its own area after its own painting.
        for (auto* child : getChildren())
            if (child->isVisible() && dynamic_cast<WindowPart*> (child) != nullptr)
                g.excludeClipRegion (child->getBounds() + origin);

        // The shade is translucent: without the exclusions above, a see-through child part's area
        // would be dimmed twice.
        canvas.drawShade (g);
    }
}

std::unique_ptr<juce::AccessibilityHandler> WindowPart::createAccessibilityHandler()
{
    return makePartGroupHandler (*this);
}

void WindowPart::placeInWindow (juce::Component& child, juce::Rectangle<int> windowBounds)
{
    child.setBounds (windowBounds - canvas.originOf (*this));
}

void WindowPart::redrawBackdrop()
{
    // A repaint alone would copy the old image again; marking the area stale makes the next
    // drawBackdrop paint it first.
    canvas.invalidate (getBoundsInWindow());
    repaint();
}

void WindowPart::repaintWindowArea (juce::Rectangle<int> area)
{
    repaint (area - canvas.originOf (*this));
}

juce::Rectangle<int> WindowPart::getBoundsInWindow() const
{
    return getLocalBounds() + canvas.originOf (*this);
}
