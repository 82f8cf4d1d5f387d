#include "HeadlessFrame.h"

struct HeadlessFrame::Recorder : juce::CachedComponentImage
{
    juce::RectangleList<int> asked;
    bool all = true;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        all = true;
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        asked.add (area);
        return false;
    }
    void releaseResources() override {}
};

HeadlessFrame::HeadlessFrame (juce::Component& w) : window (w), recorder (new Recorder())
{
    window.setCachedComponentImage (recorder);
    window.setVisible (true);
}

HeadlessFrame::~HeadlessFrame() { window.setCachedComponentImage (nullptr); }

juce::RectangleList<int> HeadlessFrame::paintNextFrame()
{
    if (image.getWidth() != window.getWidth() || image.getHeight() != window.getHeight())
    {
        image = juce::Image (juce::Image::RGB, juce::jmax (1, window.getWidth()), juce::jmax (1, window.getHeight()), true);
        recorder->all = true;
    }

    juce::RectangleList<int> area;
    if (recorder->all)
        area = window.getLocalBounds();
    else
        area.swapWith (recorder->asked);
    recorder->asked.clear();
    recorder->all = false;

    area.clipTo (window.getLocalBounds());
    if (! area.isEmpty())
    {
        juce::Graphics g (image);
        g.reduceClipRegion (area);
        window.paintEntireComponent (g, true);
    }
    return area;
}
