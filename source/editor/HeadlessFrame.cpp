/*
 * Renders a window into an image, limited to the areas it has asked to repaint. The Recorder
 * collects those requests as the window's cached image, and paintNextFrame() takes them, clips to
 * them and paints.
 */
#include "HeadlessFrame.h"

struct HeadlessFrame::Recorder : juce::CachedComponentImage
{
    juce::RectangleList<int> asked;
    bool all = true;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        all = true;
        // False tells JUCE to pass the request no further up.
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        asked.add (area);
        return false;
    }
    void releaseResources() override {}
};

HeadlessFrame::HeadlessFrame (juce::Component& w, float s) : window (w), scale (s), recorder (new Recorder())
{
    // The window now owns the recorder and deletes it when the destructor sets null.
    window.setCachedComponentImage (recorder);
    window.setVisible (true);
}

HeadlessFrame::~HeadlessFrame() { window.setCachedComponentImage (nullptr); }

juce::RectangleList<int> HeadlessFrame::paintNextFrame()
{
    const int width = juce::jmax (1, juce::roundToInt ((float) window.getWidth() * scale));
    const int height = juce::jmax (1, juce::roundToInt ((float) window.getHeight() * scale));
    if (image.getWidth() != width || image.getHeight() != height)
    {
        image = juce::Image (juce::Image::RGB, width, height, true);
        recorder->all = true;
    }

    juce::RectangleList<int> area;
    if (recorder->all)
        area = window.getLocalBounds();
    else
        area.swapWith (recorder->asked);
    // Cleared before painting, so a repaint asked for while painting waits for the next frame.
    recorder->asked.clear();
    recorder->all = false;

    area.clipTo (window.getLocalBounds());
    if (! area.isEmpty())
    {
        juce::RectangleList<int> pixels;
        // At scale 1.5, x from 1 to 4 becomes 1.5 to 6, widened to 1 to 6.
        for (const auto& r : area)
            pixels.add ((r.toFloat() * scale).getSmallestIntegerContainer());

        juce::Graphics g (image);
        g.reduceClipRegion (pixels);
        g.addTransform (juce::AffineTransform::scale (scale));
        // Paints the component directly, not through the recorder, whose paint() is empty.
        window.paintEntireComponent (g, true);
    }
    return area;
}
