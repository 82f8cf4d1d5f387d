#include "TunerPanelFixture.h"

#include "editor/Palette.h"
#include "editor/TunerPanelPainting.h"

#include <limits>

using namespace tunerpixels;

namespace
{
const juce::Rectangle<int> wellInside (46, 586, 988, 149);

// The horizontal shift (0 to 31 pixels, the strobe's period) that best maps row y of one image
// onto the same row of another, judged on a stretch of bars clear of the halos and centre mark.
int strobeShift (const juce::Image& before, const juce::Image& after, int y = 664)
{
    int best = -1;
    long bestError = 0;
    for (int s = 0; s < 32; ++s)
    {
        long error = 0;
        for (int x = 560; x < 640; ++x)
        {
            const auto a = before.getPixelAt (x - s, y), b = after.getPixelAt (x, y);
            error += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
        }
        if (best < 0 || error < bestError)
        {
            best = s;
            bestError = error;
        }
    }
    return best;
}

double needleX (const juce::Image& image) { return accentCentreOfRow (image, 640, 46, 1034); }
} // namespace

TEST_F (TunerPanelTest, InTuneA4IsLitCentredAndStandsStill)
{
    tickWith (440.0);
    ASSERT_TRUE (tunerPanel().getDisplay().tracking);

    const auto first = render();
    EXPECT_GT (noteMatch (first, "A4", 1.0f), 0.9);
    EXPECT_LT (noteMatch (first, "A#4", 1.0f), 0.7);
    EXPECT_GT (centsMatch (first, "+0.0 cents", 1.0f), 0.9);
    EXPECT_GT (statusMatch (first, "TRACKING", accentInk (1.0f)), 0.9);
    EXPECT_EQ (litCells (first), std::vector<int> { 9 });

    // The strobe does not move at all while the note is in tune.
    tickWith (440.0, 6);
    EXPECT_EQ (tunerPanel().getDisplay().strobePhase, 0.0);
    const auto later = render();
    int changed = 0;
    for (int y = wellInside.getY(); y < wellInside.getBottom(); ++y)
        for (int x = wellInside.getX(); x < wellInside.getRight(); ++x)
            changed += later.getPixelAt (x, y) == first.getPixelAt (x, y) ? 0 : 1;
    EXPECT_EQ (changed, 0);

    setPlain ("tunerMode", 1.0f);
    EXPECT_NEAR (needleX (render()), 540.0, 0.5);
}

TEST_F (TunerPanelTest, StrobeDriftsBySevenHundredthsOfAPixelPerTickPerCent)
{
    struct Case
    {
        double cents;
        int shiftAfterTenTicks; // modulo the 32-pixel period
    };
    for (const auto c : { Case { 10.0, 7 }, Case { -10.0, 32 - 7 }, Case { 0.0, 0 } })
    {
        SCOPED_TRACE (c.cents);
        editor->setTunerOpen (true); // starts again from READY
        const double hz = centsAbove (440.0, c.cents);

        tickWith (hz);
        const double phase = tunerPanel().getDisplay().strobePhase;
        const auto before = render();

        tickWith (hz, 10);
        EXPECT_NEAR (std::fmod (tunerPanel().getDisplay().strobePhase - phase + 32.0, 32.0), std::fmod (0.7 * c.cents + 32.0, 32.0), 1e-3);
        EXPECT_EQ (strobeShift (before, render()), c.shiftAfterTenTicks);
    }
}

TEST_F (TunerPanelTest, NeedleSitsEightPixelsPerCentAndRestsAtTheScaleEnds)
{
    setPlain ("tunerMode", 1.0f);

    // Readings from the tuner, which always lie within half a semitone.
    struct Reading
    {
        double cents, x;
    };
    for (const auto r : { Reading { 0.0, 540.0 }, Reading { 10.0, 620.0 }, Reading { -25.0, 340.0 }, Reading { 45.0, 900.0 } })
    {
        SCOPED_TRACE (r.cents);
        editor->setTunerOpen (true); // starts again from READY
        tickWith (centsAbove (440.0, r.cents));
        ASSERT_EQ (tunerPanel().getDisplay().lastNote, 69);
        EXPECT_NEAR (needleX (render()), r.x, 0.5);
    }

    // Values the model never produces still keep the needle on the scale: the panel's painting
    // alone, over the window's background.
    for (const auto r : { Reading { 50.0, 940.0 }, Reading { 73.0, 940.0 }, Reading { 1e9, 940.0 }, Reading { -50.0, 140.0 },
                          Reading { -120.0, 140.0 } })
    {
        SCOPED_TRACE (r.cents);
        juce::Image image (juce::Image::RGB, 1080, 820, true);
        juce::Graphics g (image);
        g.fillAll (velmora::palette::background);
        velmora::paintTunerPanel (g, { 69, r.cents, 0.0, true }, true);
        EXPECT_NEAR (needleX (image), r.x, 0.5);
    }
}

TEST_F (TunerPanelTest, ReadyShowsPlaceholdersAndNoLitCell)
{
    // An uncertain reading is no reading.
    publish (440.0, 0.88);
    editor->timerCallback();
    ASSERT_EQ (tunerPanel().getDisplay().lastNote, -1);

    for (const float mode : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (mode);
        setPlain ("tunerMode", mode);
        const auto image = render();
        EXPECT_GT (statusMatch (image, "READY", mutedInk), mutedStatusFloor);
        EXPECT_GT (noteMatch (image, "--", 0.48f), 0.9);
        EXPECT_GT (centsMatch (image, "Play a note", 0.48f), 0.9);
        EXPECT_TRUE (litCells (image).empty());
    }
}

TEST_F (TunerPanelTest, StaleReadingIsHeldAtReducedOpacity)
{
    for (const float mode : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (mode);
        setPlain ("tunerMode", mode);
        editor->setTunerOpen (true); // starts again from READY
        tickWith (440.0);
        const auto live = render();

        // No new reading for 600 ms: too old to count.
        clockMs += 600.0;
        editor->timerCallback();
        ASSERT_FALSE (tunerPanel().getDisplay().tracking);
        const auto held = render();

        EXPECT_GT (statusMatch (held, "LAST READING", mutedInk), mutedStatusFloor);
        EXPECT_GT (noteMatch (held, "A4", 0.48f), 0.9);
        EXPECT_GT (centsMatch (held, "+0.0 cents", 0.48f), 0.9);
        EXPECT_EQ (litCells (held), std::vector<int> { 9 });

        // A pixel of the reading drawn over what lies beneath it at 48 % opacity: the needle's
        // core over its own glow, or the middle of a strobe bar (phase 0: x 781 to 796, under
        // the right halo) over the halo, taken from the gaps either side.
        const auto green = [] (const juce::Image& image, int x, int y) { return (double) image.getPixelAt (x, y).getGreen(); };
        double expected, actual;
        if (mode > 0.5f)
        {
            actual = green (held, 540, 640);
            expected = 0.48 * green (live, 540, 640) + 0.52 * green (held, 543, 640);
        }
        else
        {
            actual = green (held, 788, 664);
            const double beneath = 0.5 * (green (held, 772, 664) + green (held, 804, 664));
            expected = 0.48 * green (live, 788, 664) + 0.52 * beneath;
        }
        EXPECT_NEAR (actual, expected, 5.0);
        EXPECT_LT (actual, green (live, mode > 0.5f ? 540 : 788, mode > 0.5f ? 640 : 664) - 60.0);
    }
}

TEST_F (TunerPanelTest, HostChangeOfTheDisplayModeShowsOnTheNextRepaint)
{
    tickWith (440.0);

    // The needle's core at the centre, or bright bars under the right halo.
    const auto needleShown = [] (const juce::Image& image) { return image.getPixelAt (540, 640).getGreen() > 200; };
    const auto strobeShown = [] (const juce::Image& image)
    { return pixels::count (image, { 700, 664, 150, 1 }, [] (juce::Colour c) { return c.getGreen() > 200; }) > 20; };

    for (const float mode : { 1.0f, 0.0f, 1.0f })
    {
        SCOPED_TRACE (mode);
        setPlain ("tunerMode", mode); // no refresh tick in between
        const auto image = render();
        EXPECT_EQ (needleShown (image), mode > 0.5f);
        EXPECT_EQ (strobeShown (image), mode < 0.5f);
    }
}

TEST_F (TunerPanelTest, ModelStepsOnlyWhileThePanelIsOpenAndFollowsTheReference)
{
    editor->setTunerOpen (false);
    tickWith (440.0, 3);
    EXPECT_EQ (tunerPanel().getDisplay().lastNote, -1);
    EXPECT_FALSE (tunerPanel().getDisplay().tracking);

    // Reopening while a tone plays starts at READY until the next tick.
    editor->setTunerOpen (true);
    publish (440.0);
    EXPECT_EQ (tunerPanel().getDisplay().lastNote, -1);
    tickWith (440.0);
    EXPECT_EQ (tunerPanel().getDisplay().lastNote, 69);

    // A4 = 432 Hz: 440 Hz reads as A4 about 31.8 cents sharp.
    setPlain ("reference", 432.0f);
    setPlain ("tunerMode", 1.0f);
    editor->setTunerOpen (true); // starts again from READY
    tickWith (440.0);
    const double cents = 1200.0 * std::log2 (440.0 / 432.0);
    EXPECT_NEAR (tunerPanel().getDisplay().cents, cents, 1e-3);
    EXPECT_NEAR (needleX (render()), 540.0 + 8.0 * cents, 0.5);
}

// A host may automate the reference to NaN (the framework clamps infinities into the range, but
// a NaN passes as it is): the panel goes on reading notes against the last finite reference, the
// one the rest of the plug-in keeps using.
TEST_F (TunerPanelTest, ANaNReferenceFromTheHostLeavesTheLastFiniteOneInUse)
{
    setPlain ("reference", 432.0f);
    processor.parameter (velmora::Param::reference).setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE (std::isnan (processor.getRawValue (velmora::Param::reference)));

    tickWith (440.0);
    EXPECT_TRUE (tunerPanel().getDisplay().tracking);
    EXPECT_EQ (tunerPanel().getDisplay().lastNote, 69);
    EXPECT_NEAR (tunerPanel().getDisplay().cents, 1200.0 * std::log2 (440.0 / 432.0), 1e-3);
}
