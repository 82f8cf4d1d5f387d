#pragma once

#include "EditorFixture.h"

#include "core/compat/JuceCompat.h"

#include <cmath>

namespace tunerpixels
{
// Pixels of the box where a text drawn alone, in white on black, with the panel's font and
// justification, covers more than half of the pixel.
inline std::vector<bool> glyphMask (const juce::String& text, juce::Rectangle<int> box, float height, bool kerned,
                                    juce::Justification justification = juce::Justification::centred)
{
    juce::Image image (juce::Image::RGB, box.getWidth(), box.getHeight(), true);
    {
        juce::Graphics g (image);
        g.setFont (kerned ? velmora::compat::makeKernedFont (height, 0.12f) : velmora::compat::makeFont (height));
        g.setColour (juce::Colours::white);
        g.drawText (text, box.withZeroOrigin(), justification, true);
    }
    std::vector<bool> mask;
    for (int y = 0; y < box.getHeight(); ++y)
        for (int x = 0; x < box.getWidth(); ++x)
            mask.push_back (image.getPixelAt (x, y).getRed() > 128);
    return mask;
}

inline std::vector<bool> inkMask (const juce::Image& image, juce::Rectangle<int> box, const std::function<bool (juce::Colour)>& isInk)
{
    std::vector<bool> mask;
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
            mask.push_back (isInk (image.getPixelAt (x, y)));
    return mask;
}

// Intersection over union of two masks of the same box: 1 when they agree everywhere.
inline double overlap (const std::vector<bool>& a, const std::vector<bool>& b)
{
    int both = 0, either = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    {
        both += a[i] && b[i] ? 1 : 0;
        either += a[i] || b[i] ? 1 : 0;
    }
    return either == 0 ? 1.0 : (double) both / (double) either;
}

// Text over the dark panel that covers more than half of the pixel. Teal text at the given
// opacity: green above red by more than the panel's own tint (up to about 15 under the glows).
inline std::function<bool (juce::Colour)> accentInk (float opacity)
{
    return [opacity] (juce::Colour c) { return c.getGreen() - c.getRed() > 15 + (int) (0.5f * opacity * (247 - 15)); };
}

// The muted grey text, over the panel's red of about 10.
inline bool mutedInk (juce::Colour c) { return c.getRed() > 10 + (int) (0.5f * (0xB3 - 10)); }

// How well small grey status text must match its glyphs drawn alone. Windows' glyph outlines are
// hinted for their size and position, so the thin grey strokes of the same 10-point text cross
// the half-intensity line in fewer of the same pixels than FreeType's do.
#if JUCE_WINDOWS
inline constexpr double mutedStatusFloor = 0.8;
#else
inline constexpr double mutedStatusFloor = 0.9;
#endif

// Weighted centre of the strongly teal pixels of one row, in pixel coordinates (a line drawn at
// x covers the pixels around x symmetrically); NaN if there are none.
inline double accentCentreOfRow (const juce::Image& image, int y, int fromX, int toX)
{
    double sum = 0.0, weight = 0.0;
    for (int x = fromX; x < toX; ++x)
    {
        const auto c = image.getPixelAt (x, y);
        const double w = juce::jmax (0, c.getGreen() - 160);
        sum += w * (x + 0.5);
        weight += w;
    }
    return weight > 0.0 ? sum / weight : std::nan ("");
}
// The panel's texts and note row, compared with what the same texts look like drawn alone.
inline const juce::Rectangle<int> statusBox (735, 470, 198, 20), noteBox (438, 504, 202, 52), centsBox (438, 556, 202, 24);

inline juce::Rectangle<int> noteCell (int i) { return { 211 + 55 * i, 742, 52, 28 }; }

inline double statusMatch (const juce::Image& image, const juce::String& text, const std::function<bool (juce::Colour)>& ink)
{
    return overlap (inkMask (image, statusBox, ink), glyphMask (text, statusBox, 10.0f, true, juce::Justification::centredRight));
}

inline double noteMatch (const juce::Image& image, const juce::String& text, float opacity)
{
    return overlap (inkMask (image, noteBox, accentInk (opacity)), glyphMask (text, noteBox, 49.0f, false));
}

inline double centsMatch (const juce::Image& image, const juce::String& text, float opacity)
{
    return overlap (inkMask (image, centsBox, accentInk (opacity)), glyphMask (text, centsBox, 17.0f, false));
}

inline std::vector<int> litCells (const juce::Image& image)
{
    std::vector<int> lit;
    for (int i = 0; i < 12; ++i)
        if (pixels::count (image, noteCell (i), pixels::isAccent) > 0)
            lit.push_back (i);
    return lit;
}
} // namespace tunerpixels

// An editor with its tuner panel open and the tuner thread's results under the test's control:
// the thread is not running (the processor is never prepared here), and the clock that stamps
// the readings is the test's.
class TunerPanelTest : public EditorTest
{
protected:
    double clockMs = 10000.0;

    void SetUp() override
    {
        processor.getTunerWorker().setClock ([this] { return clockMs; });
        editor->setTunerOpen (true);
    }

    // A reading as the tuner thread publishes it, stamped now.
    void publish (double frequency, double confidence = 0.95)
    {
        auto& worker = processor.getTunerWorker();
        worker.publishReading ({ (float) frequency, (float) confidence, clockMs });
    }

    // Refresh ticks 33 ms apart, each with a fresh reading of the frequency.
    void tickWith (double frequency, int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i)
        {
            clockMs += 33.0;
            publish (frequency);
            editor->timerCallback();
        }
    }

    static double centsAbove (double hz, double cents) { return hz * std::pow (2.0, cents / 1200.0); }
};
