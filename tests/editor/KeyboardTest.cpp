// Working the window with the keyboard: Tab order, the knobs', choices' and switches' keys, each
// change one host gesture, Escape, the naming panel taking and giving back the focus, and the
// focus ring that only keyboard navigation shows.

#include "HeadlessDesktop.h"

#include <vector>

using namespace velmora::controls;

namespace
{
juce::KeyPress key (int code, juce::ModifierKeys modifiers = {}) { return juce::KeyPress (code, modifiers, 0); }
} // namespace

class KeyboardTest : public EditorOnDesktopTest
{
protected:
    HostListener host;

    void SetUp() override { processor.addListener (&host); }
    void TearDown() override
    {
        processor.removeListener (&host);
        EditorOnDesktopTest::TearDown();
    }

    // The titles the focus visits, pressing the key n times from where it is.
    std::vector<juce::String> visits (const juce::KeyPress& k, int n)
    {
        std::vector<juce::String> titles;
        for (int i = 0; i < n; ++i)
        {
            press (k);
            titles.push_back (titleOf (focused()));
        }
        return titles;
    }

    std::string gesturesFor (const juce::String& id) { return host.sequenceFor (parameterIndex (processor, id)); }
};

TEST_F (KeyboardTest, TabGoesThroughTheStripTheChainAndTheTunerPanelInReadingOrder)
{
    const std::vector<juce::String> closed {
        "Preset", "Save preset", "Save preset as", "Reset to defaults",                           // the strip
        "Input peak", "Input Trim",                                                                 // INPUT
        "Gate Enabled", "Gate Threshold", "Gate Speed", "Gate Mode", "Gain reduction",              // NOISE GATE
        "EQ Enabled", "Low Cut Frequency", "Low Cut Slope", "Mid Frequency", "Mid Gain", "High Cut Frequency",
        "High Cut Slope",                                                                           // DI EQ
        "Open tuner", "Mute Output While Tuning",                                                   // TUNER
        "Output peak", "Output Level",                                                              // OUTPUT
    };

    // The host's window, activated, gives the focus to the first control.
    window->getPeer()->handleFocusGain();
    ASSERT_EQ (focused(), &editor->getPresetBar().presetBox);

    auto forwards = visits (key (juce::KeyPress::tabKey), (int) closed.size());
    forwards.insert (forwards.begin(), forwards.back()); // it came round to the start
    forwards.pop_back();
    EXPECT_EQ (forwards, closed);

    // Shift+Tab goes back the same way.
    auto backwards = visits (key (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier), (int) closed.size());
    std::reverse (backwards.begin(), backwards.end());
    EXPECT_EQ (backwards, closed);

    // With the tuner open its panel follows the chain.
    editor->setTunerOpen (true);
    editor->getOutputSection().knob.slider.grabKeyboardFocus();
    EXPECT_EQ (visits (key (juce::KeyPress::tabKey), 7),
               (std::vector<juce::String> { "Tuner reading", "Tuner A4 Reference", "Mute Output While Tuning", "Strobe display",
                                            "Needle display", "Close tuner", "Preset" }));
}

TEST_F (KeyboardTest, KnobKeysStepFineCoarseAndToTheEndsEachAsOneGesture)
{
    struct Case
    {
        int knob;
        float start;
        juce::KeyPress key;
        float expected;
    };
    const auto shiftUp = key (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier);
    const std::vector<Case> cases {
        { threshold, -50.0f, key (juce::KeyPress::upKey), -49.0f },       // 1 dB on an 80 dB range
        { threshold, -50.0f, key (juce::KeyPress::leftKey), -51.0f },
        { threshold, -50.0f, key (juce::KeyPress::pageUpKey), -40.0f },   // ten fine steps
        { threshold, -50.0f, key (juce::KeyPress::pageDownKey), -60.0f },
        { threshold, -50.0f, key (juce::KeyPress::homeKey), -80.0f },
        { threshold, -50.0f, key (juce::KeyPress::endKey), 0.0f },
        { threshold, -0.5f, key (juce::KeyPress::pageUpKey), 0.0f },      // held at the end
        { inputTrim, 0.0f, key (juce::KeyPress::rightKey), 0.5f },        // 0.5 dB on a 48 dB range
        { midGain, 0.0f, key (juce::KeyPress::downKey), -0.2f },          // 0.2 dB on a 24 dB range
        { reference, 440.0f, key (juce::KeyPress::upKey), 441.0f },       // 1 Hz on an 80 Hz range
        { speed, 70.0f, key (juce::KeyPress::pageDownKey), 60.0f },
    };

    for (const auto& c : cases)
    {
        const auto id = slider (c.knob).getComponentID(); // the parameter's
        SCOPED_TRACE (c.key.getTextDescription() + " on " + id);
        if (c.knob == reference)
            editor->setTunerOpen (true);
        setPlain (id, c.start);
        auto& knob = slider (c.knob);
        knob.grabKeyboardFocus();
        host.events.clear();

        EXPECT_TRUE (press (c.key));
        EXPECT_NEAR (plain (id), c.expected, 1e-4);
        EXPECT_EQ (gesturesFor (id), "bve");
    }

    // A key with a modifier is left to the host; a key at the end of the range changes nothing.
    slider (threshold).grabKeyboardFocus();
    setPlain ("threshold", 0.0f);
    host.events.clear();
    EXPECT_FALSE (press (shiftUp));
    press (key (juce::KeyPress::endKey));
    EXPECT_EQ (gesturesFor ("threshold"), "");
}

TEST_F (KeyboardTest, FrequencyKnobsStepByTheSameRatioAnywhere)
{
    slider (lowCut).grabKeyboardFocus();

    const auto ratioOfOneStep = [&] (float from)
    {
        setPlain ("lowHz", from);
        press (key (juce::KeyPress::upKey));
        return plain ("lowHz") / from;
    };
    const float atLow = ratioOfOneStep (30.0f);
    const float atHigh = ratioOfOneStep (300.0f);
    EXPECT_GT (atLow, 1.02f); // 25:1 range over 100 steps: about 3.3 % a step
    EXPECT_NEAR (atLow, atHigh, 2e-3);
}

TEST_F (KeyboardTest, ChoicesSelectWithArrowsAndStepOnWithSpaceOrReturn)
{
    auto& slope = eq().lowSlopeButton;
    slope.grabKeyboardFocus();
    setPlain ("lowSlope", 1.0f);

    struct Step
    {
        juce::KeyPress key;
        float expected;
    };
    for (const auto& s : std::vector<Step> {
             { key (juce::KeyPress::upKey), 2.0f },
             { key (juce::KeyPress::rightKey), 3.0f },
             { key (juce::KeyPress::endKey), 4.0f },
             { key (juce::KeyPress::upKey), 4.0f },      // no wrap with the arrows
             { key (juce::KeyPress::spaceKey), 0.0f },   // a press steps on, round to the first
             { key (juce::KeyPress::returnKey), 1.0f },
             { key (juce::KeyPress::downKey), 0.0f },
             { key (juce::KeyPress::homeKey), 0.0f },
         })
    {
        SCOPED_TRACE (s.key.getTextDescription());
        host.events.clear();
        EXPECT_TRUE (press (s.key));
        EXPECT_EQ (plain ("lowSlope"), s.expected);
        const bool changed = gesturesFor ("lowSlope") != "";
        if (changed)
        {
            EXPECT_EQ (gesturesFor ("lowSlope"), "bve");
        }
    }

    // The gate's character likewise.
    gate().gateModeButton.grabKeyboardFocus();
    setPlain ("gateMode", 1.0f);
    press (key (juce::KeyPress::downKey));
    EXPECT_EQ (plain ("gateMode"), 0.0f);
    press (key (juce::KeyPress::spaceKey));
    EXPECT_EQ (plain ("gateMode"), 1.0f);
}

TEST_F (KeyboardTest, SwitchesAndButtonsTakeSpaceAndReturn)
{
    auto& gateSwitch = gate().gateSwitch;
    gateSwitch.grabKeyboardFocus();
    host.events.clear();
    press (key (juce::KeyPress::spaceKey));
    EXPECT_EQ (plain ("gateOn"), 0.0f);
    press (key (juce::KeyPress::returnKey));
    EXPECT_EQ (plain ("gateOn"), 1.0f);
    EXPECT_EQ (gesturesFor ("gateOn"), "bvebve");

    tile().tunerOpenButton.grabKeyboardFocus();
    press (key (juce::KeyPress::spaceKey));
    EXPECT_TRUE (editor->isTunerOpen());

    // Space on a knob is not the window's: the host may use it (for its transport).
    slider (threshold).grabKeyboardFocus();
    EXPECT_FALSE (press (key (juce::KeyPress::spaceKey)));
}

TEST_F (KeyboardTest, EscapeClosesTheTunerPanelAndLeavesTheFocusOnItsButton)
{
    editor->setTunerOpen (true);
    tunerPanel().strobeButton.grabKeyboardFocus();

    EXPECT_TRUE (press (key (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (editor->isTunerOpen());
    EXPECT_EQ (focused(), &tile().tunerOpenButton);

    // Closed, Escape is left to the host.
    EXPECT_FALSE (press (key (juce::KeyPress::escapeKey)));
}

TEST_F (KeyboardTest, TheNamingPanelTakesTheFocusAndGivesItBack)
{
    auto& bar = presetBar();
    auto& dialog = editor->getPresetPanel();
    std::vector<juce::String> said;
    dialog.announce = [&said] (const juce::String& text) { said.push_back (text); };

    // Save without a current preset asks for a name: the field takes the keys.
    bar.saveButton.grabKeyboardFocus();
    press (key (juce::KeyPress::spaceKey));
    ASSERT_TRUE (dialog.isVisible());
    EXPECT_EQ (focused(), &dialog.nameEditor);
    ASSERT_EQ (said.size(), 1u);
    EXPECT_EQ (said[0], "Save preset. Enter a name for these settings. It will appear in the preset dropdown.");

    // Tab stays inside the panel while it is shown.
    press (key (juce::KeyPress::tabKey));
    EXPECT_EQ (focused(), &dialog.okButton);
    press (key (juce::KeyPress::tabKey));
    EXPECT_EQ (focused(), &dialog.cancelButton);
    press (key (juce::KeyPress::tabKey));
    EXPECT_EQ (focused(), &dialog.nameEditor);

    // Escape closes it and the focus is back on Save.
    press (key (juce::KeyPress::escapeKey));
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (focused(), &bar.saveButton);

    // A question starts on Cancel, so a stray Return cannot confirm it; Escape from a button
    // closes it too.
    bool confirmed = false;
    dialog.show ("Overwrite preset?", "Replace the saved settings in \"Clean\"?", false, [&confirmed] { confirmed = true; }, {});
    EXPECT_EQ (focused(), &dialog.cancelButton);
    press (key (juce::KeyPress::returnKey));
    EXPECT_FALSE (confirmed);
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (focused(), &bar.saveButton);
    EXPECT_EQ (said.back(), "Overwrite preset? Replace the saved settings in \"Clean\"?");

    dialog.show ("Preset", "Could not rename this preset.", false, {}, {});
    EXPECT_EQ (focused(), &dialog.okButton);
    press (key (juce::KeyPress::escapeKey));
    EXPECT_FALSE (dialog.isVisible());
}

TEST_F (KeyboardTest, TheFocusRingShowsOnlyWhileTheKeyboardMovesTheFocus)
{
    auto& ring = editor->getAccessibility().focusRing;

    // A click that gives a button the focus shows no ring: the window looks as it would without
    // the focus (the click switched the gate off, so the window is compared with that).
    clickOn (gate().gateSwitch);
    ASSERT_EQ (focused(), &gate().gateSwitch);
    EXPECT_EQ (ring.getTarget(), nullptr);
    EXPECT_EQ (plain ("gateOn"), 0.0f);
    editor->timerCallback();
    const auto untouched = render();

    // Tab does, in the accent colour around the control.
    press (key (juce::KeyPress::tabKey));
    ASSERT_EQ (focused(), &slider (threshold));
    EXPECT_EQ (ring.getTarget(), &slider (threshold));
    const auto withRing = render();
    const auto around = boundsIn (*editor, slider (threshold)).expanded (5);
    const auto accentOnEdge = [&] (const juce::Image& image)
    {
        return pixels::count (image, around.withHeight (2), pixels::isAccent) + pixels::count (image, around.withWidth (2), pixels::isAccent);
    };
    EXPECT_GT (accentOnEdge (withRing), 100);
    EXPECT_EQ (accentOnEdge (untouched), 0);

    // It follows the focus, and a click anywhere takes it away, leaving the window as it was.
    press (key (juce::KeyPress::tabKey));
    EXPECT_EQ (ring.getTarget(), &slider (speed));
    clickAt ({ 300, 40 });
    EXPECT_EQ (ring.getTarget(), nullptr);

    // A clicked knob takes the keys, still without a ring.
    clickOn (slider (lowCut));
    EXPECT_EQ (focused(), &slider (lowCut));
    EXPECT_EQ (ring.getTarget(), nullptr);
    const float before = plain ("lowHz");
    press (key (juce::KeyPress::upKey));
    EXPECT_GT (plain ("lowHz"), before);
    EXPECT_EQ (ring.getTarget(), nullptr);
    setPlain ("lowHz", before);

    editor->timerCallback();
    const auto after = render();
    int differing = 0;
    for (int y = 0; y < after.getHeight(); ++y)
        for (int x = 0; x < after.getWidth(); ++x)
            differing += after.getPixelAt (x, y) != untouched.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
}
