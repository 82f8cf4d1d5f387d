#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A window drawn without a display, the way a screen would draw it: one image of the window that
// is only painted where the window has asked to be repainted since the last frame. For the
// benchmarks and tests of what the window repaints.
//
// A window without a peer drops its repaint requests. This makes the window visible and gives it
// a cached-image hook, which JUCE hands every repainted area of the window and its children; the
// hook only collects them. Destroy the frame before the window.
//
// At a scale other than 1 the image has that many pixels per window unit, as on a display scaled
// by the system or a host: each area asked for is widened to whole pixels, as a window's peer does.
class HeadlessFrame
{
public:
    explicit HeadlessFrame (juce::Component& window, float scale = 1.0f);
    ~HeadlessFrame();

    // Paints the areas asked for since the last frame (all of it at first, or after the window
    // changed size) into the image, and returns them.
    juce::RectangleList<int> paintNextFrame();

    const juce::Image& getImage() const noexcept { return image; }

private:
    struct Recorder;

    juce::Component& window;
    const float scale;
    Recorder* recorder; // owned by the window
    juce::Image image;

    JUCE_DECLARE_NON_COPYABLE (HeadlessFrame)
};
