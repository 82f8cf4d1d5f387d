#pragma once

#include "WindowCanvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A painted part of the window: a section, a meter, the tuner panel. It paints in window
// coordinates: an opaque part first copies its area of the backdrop, then every part draws what it
// shows live and, while the naming panel is up, the shade (child parts shade their own areas).
// Its refresh decides what it repaints: its whole area when its backdrop changed (redrawBackdrop),
// smaller areas when only a live value changed (repaintWindowArea).
class WindowPart : public juce::Component
{
public:
    explicit WindowPart (WindowCanvas& canvas);

    void paint (juce::Graphics& g) final;

    // The part's contribution to the backdrop, in window coordinates, inside its own bounds.
    virtual void paintBackdrop (juce::Graphics&) {}

    // To a screen reader a part is a group of controls, named by its title.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

protected:
    // What changes between ticks, in window coordinates, over the backdrop.
    virtual void paintLive (juce::Graphics&) {}

    // Puts a child at bounds given in window coordinates.
    void placeInWindow (juce::Component& child, juce::Rectangle<int> windowBounds);

    // Draws the part's backdrop again and repaints the whole part.
    void redrawBackdrop();

    // Repaints the part where it overlaps the area (window coordinates).
    void repaintWindowArea (juce::Rectangle<int> area);

    juce::Rectangle<int> getBoundsInWindow() const;

    WindowCanvas& canvas;
};
