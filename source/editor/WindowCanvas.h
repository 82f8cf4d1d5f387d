#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

// What the window's parts paint on. Everything that changes only with a section's state or with
// the window's size (background, frame, header, section panels and captions, the tuner panel's
// frame) is drawn into one image of the window, at the pixel scale the window is shown at, and
// drawn again only where a part's state changed, or whole when that scale changes. Each part copies its area from that image and paints what it
// shows live over it. While the naming panel is up, every part ends with the shade that dims the
// window behind the panel.
class WindowCanvas
{
public:
    using Painter = std::function<void (juce::Graphics&)>;

    // paintBackdrop draws the whole backdrop in window coordinates; it is run clipped to the
    // areas that need drawing.
    WindowCanvas (juce::Component& window, Painter paintBackdrop);

    // A window of a new size: the backdrop is drawn whole on its next use.
    void setSize (int width, int height);

    // The area (window coordinates) is drawn again on the backdrop's next use.
    void invalidate (juce::Rectangle<int> area);

    // Copies the backdrop into g, whose origin is the window's top left; only g's clip is touched.
    void drawBackdrop (juce::Graphics& g);

    // The naming panel's bounds while it is shown, or nothing.
    void setShade (std::optional<juce::Rectangle<int>> panelBounds);
    bool isShaded() const noexcept { return shadedPanel.has_value(); }

    // The dimming layer and the raised frame behind the naming panel, over whatever g's clip holds.
    void drawShade (juce::Graphics& g) const;

    // Off, drawBackdrop paints the backdrop straight into its graphics context instead of copying
    // the image: the reference that the copied backdrop is checked against at every scale.
    void setCaching (bool shouldCache) noexcept { caching = shouldCache; }

    // The component's top left in window coordinates.
    juce::Point<int> originOf (const juce::Component& component) const;

private:
    juce::Component& window;
    Painter paintBackdrop;
    void makeBackdrop (float scale);

    juce::Point<int> windowSize { 1, 1 };
    juce::Image backdrop;
    float backdropScale = 1.0f;
    juce::RectangleList<int> stale;
    std::optional<juce::Rectangle<int>> shadedPanel;
    bool caching = true;
};
