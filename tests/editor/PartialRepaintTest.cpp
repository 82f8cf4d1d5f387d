#include "PresetStripFixture.h"

#include "editor/HeadlessFrame.h"

#include <cmath>

// The window painted as a screen paints it: only the areas its parts ask to repaint, into one
// image kept from frame to frame. After any sequence of changes that image must equal a full
// paint of the same state, and a window at rest must ask for nothing.
namespace
{
class RepaintRig : public PresetRig
{
public:
    double clockMs = 10000.0;
    std::unique_ptr<HeadlessFrame> frame;
    std::vector<juce::Rectangle<int>> painted; // every area any frame painted

    const float scale;

    explicit RepaintRig (float displayScale = 1.0f) : scale (displayScale)
    {
        writePreset ("Lead");
        processor.getTunerWorker().setClock ([this] { return clockMs; });
        openEditor();
        frame = std::make_unique<HeadlessFrame> (*editor, scale);
        nextFrame();
    }

    ~RepaintRig() { frame.reset(); }

    // One refresh tick, then the frame a screen would paint after it.
    juce::RectangleList<int> tickAndPaint()
    {
        clockMs += 33.0;
        editor->timerCallback();
        return nextFrame();
    }

    juce::RectangleList<int> nextFrame()
    {
        auto area = frame->paintNextFrame();
        for (const auto& r : area)
            painted.push_back (r);
        return area;
    }

    void publish (double frequency)
    {
        auto& worker = processor.getTunerWorker();
        worker.publishReading ({ (float) frequency, 0.95f, clockMs });
    }

    // The accumulated frame against a fresh paint of the whole window: equal, except by one step
    // of a channel where the edge of a repainted area cut an anti-aliased pixel.
    testing::AssertionResult matchesAFullPaint()
    {
        nextFrame();
        const auto& partial = frame->getImage();
        const auto full = snapshot (*editor);
        if (partial.getBounds() != full.getBounds())
            return testing::AssertionFailure() << "sizes differ";

        const auto onAnEdge = [this] (int x, int y)
        {
            for (const auto& r : painted)
                if (r.contains (x, y) && (x - r.getX() < 1 || r.getRight() - x <= 1 || y - r.getY() < 1 || r.getBottom() - y <= 1))
                    return true;
            return false;
        };

        int differing = 0;
        for (int y = 0; y < full.getHeight(); ++y)
        {
            for (int x = 0; x < full.getWidth(); ++x)
            {
                const auto a = partial.getPixelAt (x, y), b = full.getPixelAt (x, y);
                if (a == b)
                    continue;
                ++differing;
                const int step = juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                             std::abs (a.getBlue() - b.getBlue()));
                if (step > 1 || ! onAnEdge (x, y))
                    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << a.toDisplayString (false)
                                                       << ", a full paint gives " << b.toDisplayString (false);
            }
        }
        return testing::AssertionSuccess() << differing << " pixels one step apart";
    }
    // The accumulated frame against the whole window painted at the frame's scale with nothing
    // cached, every backdrop pixel drawn straight at that scale: equal within one step of a channel.
    testing::AssertionResult matchesADirectRender()
    {
        nextFrame();
        const auto& partial = frame->getImage();
        juce::Image direct (juce::Image::RGB, partial.getWidth(), partial.getHeight(), true);
        {
            auto& canvas = editor->getCanvas();
            canvas.setCaching (false);
            juce::Graphics g (direct);
            g.addTransform (juce::AffineTransform::scale (scale));
            editor->paintEntireComponent (g, true);
            canvas.setCaching (true);
        }

        for (int y = 0; y < direct.getHeight(); ++y)
        {
            for (int x = 0; x < direct.getWidth(); ++x)
            {
                const auto a = partial.getPixelAt (x, y), b = direct.getPixelAt (x, y);
                const int step = juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                             std::abs (a.getBlue() - b.getBlue()));
                if (step > 1)
                    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << a.toDisplayString (false)
                                                       << ", drawn directly " << b.toDisplayString (false);
            }
        }
        return testing::AssertionSuccess();
    }
};

juce::Rectangle<int> windowBoundsOf (VelmoraEditor& e, juce::Component& c) { return boundsIn (e, c); }
} // namespace

TEST (PartialRepaints, AddUpToAFullPaintOfTheSameState)
{
    RepaintRig rig;
    auto& p = rig.processor;

    // Meters rising and falling, the gate reducing, host automation of knobs and badges.
    for (int tick = 0; tick < 40; ++tick)
    {
        p.publishMeters (tick < 20 ? 0.02f * (float) (tick % 7 + 1) : 0.0f, tick < 25 ? 0.5f / (float) (tick + 1) : 0.0f,
                         (float) (tick % 5) * 1.7f);
        if (tick == 5)
            testutil::setPlain (p, "threshold", -31.0f);
        if (tick == 9)
            testutil::setPlain (p, "lowSlope", 3.0f);
        if (tick == 12)
            testutil::setPlain (p, "gateMode", 0.0f);
        rig.tickAndPaint();
    }
    EXPECT_TRUE (rig.matchesAFullPaint());

    // Sections switched off and on, with the knobs of the EQ moved while it is off.
    testutil::setPlain (p, "gateOn", 0.0f);
    rig.tickAndPaint();
    testutil::setPlain (p, "eqOn", 0.0f);
    testutil::setPlain (p, "mudHz", 1200.0f);
    rig.tickAndPaint();
    EXPECT_TRUE (rig.matchesAFullPaint());
    testutil::setPlain (p, "gateOn", 1.0f);
    rig.tickAndPaint();
    EXPECT_TRUE (rig.matchesAFullPaint());

    // The preset strip: a listed preset, then changed, then a name without a file.
    ASSERT_TRUE (rig.pick ("Lead"));
    rig.tickAndPaint();
    testutil::setPlain (p, "output", -2.0f);
    rig.tickAndPaint();
    EXPECT_TRUE (rig.matchesAFullPaint());
    p.getPresetManager().setPresetName ("Gone");
    rig.tick (60);
    rig.nextFrame();
    EXPECT_TRUE (rig.matchesAFullPaint());

    // The tuner: a note held, drifting sharp, then another note, then silence, in both displays.
    rig.editor->setTunerOpen (true);
    rig.nextFrame();
    for (const float mode : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (mode < 0.5f ? "strobe" : "needle");
        testutil::setPlain (p, "tunerMode", mode);
        for (int tick = 0; tick < 30; ++tick)
        {
            if (tick < 20)
                rig.publish (110.0 * std::pow (2.0, (tick < 12 ? 2.0 + 1.5 * tick : 100.0 + tick) / 1200.0));
            p.publishMeters (0.3f, 0.0f, p.getGainReductionDb());
            rig.tickAndPaint();
        }
        EXPECT_TRUE (rig.matchesAFullPaint());
    }
    testutil::setPlain (p, "reference", 452.0f);
    rig.tickAndPaint();
    EXPECT_TRUE (rig.matchesAFullPaint());

    // The naming panel over everything, and gone again; then the tuner closed.
    ASSERT_TRUE (rig.press (rig.bar().saveAsButton));
    rig.tickAndPaint();
    EXPECT_TRUE (rig.matchesAFullPaint());
    ASSERT_TRUE (rig.press (rig.dialog().cancelButton));
    rig.tickAndPaint();
    rig.editor->setTunerOpen (false);
    rig.tickAndPaint();
    EXPECT_TRUE (rig.matchesAFullPaint());
}

TEST (PartialRepaints, AWindowAtRestPaintsNothing)
{
    for (const bool tunerOpen : { false, true })
    {
        SCOPED_TRACE (tunerOpen ? "tuner open, no note" : "tuner closed");
        RepaintRig rig;
        rig.editor->setTunerOpen (tunerOpen);
        for (int tick = 0; tick < 70; ++tick) // the meters settle at silence
            rig.tickAndPaint();

        // Longer than the preset strip's look at its folder.
        for (int tick = 0; tick < 65; ++tick)
            ASSERT_TRUE (rig.tickAndPaint().isEmpty()) << tick;
    }
}

TEST (PartialRepaints, EachChangeRepaintsOnlyWhatShowsIt)
{
    struct Case
    {
        const char* change;
        std::function<void (RepaintRig&)> make;
        std::function<juce::Rectangle<int> (VelmoraEditor&)> within; // window coordinates
    };
    const std::vector<Case> cases {
        { "input peak", [] (RepaintRig& r) { r.processor.publishMeters (0.5f, 0.0f, r.processor.getGainReductionDb()); },
          [] (VelmoraEditor& e) { return windowBoundsOf (e, e.getInputSection().meter); } },
        { "output peak", [] (RepaintRig& r) { r.processor.publishMeters (0.0f, 0.5f, r.processor.getGainReductionDb()); },
          [] (VelmoraEditor& e) { return windowBoundsOf (e, e.getOutputSection().meter); } },
        { "gain reduction", [] (RepaintRig& r) { r.processor.publishMeters (0.0f, 0.0f, 6.0f); },
          [] (VelmoraEditor&) { return juce::Rectangle<int> (298, 340, 72, 20); } },
        { "gate off", [] (RepaintRig& r) { testutil::setPlain (r.processor, "gateOn", 0.0f); },
          [] (VelmoraEditor& e) { return windowBoundsOf (e, e.getGateSection()); } },
        { "EQ off", [] (RepaintRig& r) { testutil::setPlain (r.processor, "eqOn", 0.0f); },
          [] (VelmoraEditor& e) { return windowBoundsOf (e, e.getEqSection()); } },
        { "slope", [] (RepaintRig& r) { testutil::setPlain (r.processor, "highSlope", 4.0f); },
          [] (VelmoraEditor& e) { return windowBoundsOf (e, e.getEqSection().highSlopeButton); } },
        { "knob", [] (RepaintRig& r) { testutil::setPlain (r.processor, "speed", 20.0f); },
          [] (VelmoraEditor& e) { return windowBoundsOf (e, e.getKnob (velmora::controls::speed).slider); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.change);
        RepaintRig rig;
        rig.tickAndPaint();
        c.make (rig);
        const auto area = rig.tickAndPaint();
        EXPECT_FALSE (area.isEmpty());
        EXPECT_TRUE (c.within (*rig.editor).contains (area.getBounds())) << area.getBounds().toString();
    }

    // With the tuner open on a steady note, a tick repaints the strobe's well and what changed
    // of the readouts, never the panel's frame or the chain row above it.
    RepaintRig rig;
    rig.editor->setTunerOpen (true);
    rig.nextFrame();
    rig.publish (112.0);
    rig.tickAndPaint();
    for (int tick = 0; tick < 10; ++tick)
    {
        rig.publish (112.0);
        const auto area = rig.tickAndPaint();
        EXPECT_FALSE (area.isEmpty()) << tick; // the strobe turns
        EXPECT_TRUE (juce::Rectangle<int> (44, 468, 992, 308).contains (area.getBounds())) << area.getBounds().toString();
    }
}

// At the display scales of laptops and high-density screens (the system's scale times the host's),
// what the window copies from its cached backdrop is as sharp as what it draws live: the partial
// frames at each scale equal the window drawn directly at that scale.
TEST (PartialRepaints, AtEveryDisplayScaleEqualADirectRender)
{
    for (const float scale : { 1.0f, 1.25f, 1.5f, 2.0f })
    {
        SCOPED_TRACE ("scale " + std::to_string (scale));
        RepaintRig rig (scale);
        auto& p = rig.processor;
        EXPECT_TRUE (rig.matchesADirectRender());

        for (int tick = 0; tick < 8; ++tick)
        {
            p.publishMeters (0.05f * (float) (tick + 1), 0.3f / (float) (tick + 1), (float) tick);
            if (tick == 2)
                testutil::setPlain (p, "gateOn", 0.0f);
            if (tick == 4)
                testutil::setPlain (p, "highSlope", 4.0f);
            rig.tickAndPaint();
        }
        EXPECT_TRUE (rig.matchesADirectRender());

        rig.editor->setTunerOpen (true);
        for (int tick = 0; tick < 6; ++tick)
        {
            rig.publish (111.0);
            rig.tickAndPaint();
        }
        EXPECT_TRUE (rig.matchesADirectRender());

        ASSERT_TRUE (rig.press (rig.bar().saveAsButton));
        rig.tickAndPaint();
        EXPECT_TRUE (rig.matchesADirectRender());
    }
}
