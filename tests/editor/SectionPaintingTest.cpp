#include "EditorFixture.h"

using pixels::brightest;
using pixels::count;

namespace
{
// A spot in the margin of a section panel, clear of knobs and inset boxes.
constexpr juce::Point<int> gatePanelSpot { 165, 300 };
constexpr juce::Point<int> eqPanelSpot { 409, 300 };
constexpr juce::Point<int> inputPanelSpot { 24, 300 };
} // namespace

TEST_F (EditorTest, BypassedGateIsDrawnUnpowered)
{
    const auto on = render();
    setPlain ("gateOn", 0.0f);
    editor->timerCallback();
    const auto off = render();

    // Panel body darker, other panels unchanged.
    EXPECT_LT (pixels::maxChannel (off.getPixelAt (gatePanelSpot.x, gatePanelSpot.y)) + 6,
               pixels::maxChannel (on.getPixelAt (gatePanelSpot.x, gatePanelSpot.y)));
    EXPECT_EQ (off.getPixelAt (inputPanelSpot.x, inputPanelSpot.y), on.getPixelAt (inputPanelSpot.x, inputPanelSpot.y));
    EXPECT_EQ (off.getPixelAt (eqPanelSpot.x, eqPanelSpot.y), on.getPixelAt (eqPanelSpot.x, eqPanelSpot.y));

    // Caption and icon: text colour when on, the dim grey when off.
    const juce::Rectangle<int> caption (202, 108, 130, 29), icon (172, 106, 28, 28);
    EXPECT_GT (brightest (on, caption), 215);
    EXPECT_LT (brightest (off, caption), 0x8A);
    EXPECT_GT (brightest (on, icon), 180);
    EXPECT_LT (brightest (off, icon), 0x8A);

    // The readout: an accent dB value when on, a grey "OFF" when off.
    const juce::Rectangle<int> readout (298, 340, 72, 20);
    EXPECT_GT (count (on, readout, pixels::isAccent), 10);
    EXPECT_EQ (count (off, readout, pixels::isAccent), 0);
    EXPECT_GT (brightest (off, readout), 0x60);
}

TEST_F (EditorTest, BypassedBadgeOnlyWithTheEqOff)
{
    const juce::Rectangle<int> badge (630, 111, 78, 24); // right part of the badge box, clear of the caption
    const auto lit = [] (juce::Colour c) { return pixels::maxChannel (c) > 0x50; };

    EXPECT_EQ (count (render(), badge, lit), 0);

    setPlain ("eqOn", 0.0f);
    editor->timerCallback();
    const auto off = render();
    EXPECT_GT (count (off, badge, lit), 20);
    EXPECT_LT (brightest (off, badge), 0x8A);
    EXPECT_LT (brightest (off, { 458, 108, 60, 29 }), 0x8A); // "DI EQ" dimmed

    setPlain ("gateOn", 0.0f); // the gate never shows the badge
    setPlain ("eqOn", 1.0f);
    editor->timerCallback();
    EXPECT_EQ (count (render(), badge, lit), 0);
}

TEST_F (EditorTest, MeterSegmentsFollowTheLevel)
{
    // Segment i's top edge is at bottom - i * step; a pixel row inside it, clear of its top line.
    const auto segmentRow = [] (int meterY, int i)
    {
        const float step = (93.0f - 8.0f) / 24.0f;
        const float top = (float) (meterY + 93 - 6) - (float) i * step;
        return (int) std::floor (top + 1.35f);
    };

    struct Case
    {
        float levelDb;
        int litSegments;
    };
    for (const auto c : { Case { -100.0f, 0 }, Case { -60.0f, 0 }, Case { -59.9f, 1 }, Case { -30.0f, 12 },
                          Case { -0.1f, 24 }, Case { 0.0f, 24 }, Case { 6.0f, 24 } })
    {
        inputMeter().show (c.levelDb);
        outputMeter().show (c.levelDb);
        const auto image = render();

        for (const int meterX : { 31, 941 })
        {
            // Columns start at x + 35 and x + 66, 25 pixels wide; sample their middles.
            for (const int columnX : { meterX + 35 + 12, meterX + 66 + 12 })
            {
                for (int i = 0; i < 24; ++i)
                {
                    const auto pixel = image.getPixelAt (columnX, segmentRow (151, i));
                    SCOPED_TRACE (juce::String (c.levelDb) + " dB, meter " + juce::String (meterX) + ", segment " + juce::String (i)
                                  + ", pixel " + pixel.toDisplayString (false));

                    if (i >= c.litSegments)
                        EXPECT_TRUE (pixels::isUnlitSegment (pixel));
                    else if (i >= 22)
                        EXPECT_TRUE (pixels::isRed (pixel));
                    else if (i >= 19)
                        EXPECT_TRUE (pixels::isYellow (pixel));
                    else
                        EXPECT_TRUE (pixels::isAccent (pixel));
                }
            }
        }
    }
}

TEST_F (EditorTest, DialogDimsTheWindowBehindIt)
{
    const juce::Rectangle<int> title (30, 17, 200, 37);
    EXPECT_GT (brightest (render(), title), 215);

    editor->getPresetPanel().show ("Preset", "A message", false, {}, {});
    const auto dimmed = render();
    EXPECT_LT (brightest (dimmed, title), 60);

    // The panel draws its accent outline half a pixel either side of x = 286.
    const auto teal = [] (juce::Colour c) { return c.getGreen() > 90 && c.getRed() * 2 < c.getGreen(); };
    EXPECT_GT (count (dimmed, { 284, 230, 4, 60 }, teal), 50);

    editor->getPresetPanel().hide();
    EXPECT_GT (brightest (render(), title), 215);
}

TEST_F (EditorTest, FrameAndTunerPanelGrowWithTheWindow)
{
    const auto frameAt = [] (const juce::Image& image, int x, int y)
    { return brightest (image, { x - 1, y - 1, 3, 3 }) > 0x1E; };

    const auto closed = render();
    ASSERT_EQ (closed.getHeight(), 480);
    EXPECT_TRUE (frameAt (closed, 540, 471)); // bottom edge of the frame, 9 px inside
    EXPECT_FALSE (frameAt (closed, 540, 462));

    editor->setTunerOpen (true);
    const auto open = render();
    ASSERT_EQ (open.getHeight(), 820);
    // The side edges now run down beside the tuner panel (its bottom edge lies under the panel).
    EXPECT_TRUE (frameAt (open, 9, 640));
    EXPECT_TRUE (frameAt (open, 1071, 640));
    EXPECT_GT (brightest (open, { 43, 465, 200, 28 }), 215); // "CHROMATIC TUNER"
    EXPECT_LT (brightest (closed, { 43, 455, 200, 25 }), 0x30);
}
