// Working the window with the keyboard: Tab order, the knobs', choices' and switches' keys, each
// change one host gesture, Escape, the naming panel taking and giving back the focus, and the
// focus ring that only keyboard navigation shows.

#include "HeadlessDesktop.h"

#include "editor/Palette.h"

#include <cmath>
#include <vector>

using namespace velmora::controls;

namespace
{
juce::KeyPress key (int code, juce::ModifierKeys modifiers = {}) { return juce::KeyPress (code, modifiers, 0); }

// The ring's colour, near full strength.
bool isRing (juce::Colour c)
{
    const auto ring = velmora::palette::focus;
    return std::abs (c.getRed() - ring.getRed()) < 40 && std::abs (c.getGreen() - ring.getGreen()) < 40
           && std::abs (c.getBlue() - ring.getBlue()) < 40;
}

// The contrast ratio of two colours by their relative luminance, as the accessibility guidelines
// define it.
double contrast (juce::Colour a, juce::Colour b)
{
    const auto luminance = [] (juce::Colour c)
    {
        const auto linear = [] (juce::uint8 v)
        {
            const double x = v / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
    };
    const double la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}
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

TEST_F (KeyboardTest, ReturnOrADigitOnAKnobOpensItsValueBoxForTyping)
{
    struct Case
    {
        int knob;
        float start;
        juce::KeyPress opener;
        juce::String typed;
        int closer;
        float expected;
    };
    const auto returnKey = key (juce::KeyPress::returnKey);
    const std::vector<Case> cases {
        { lowCut, 80.0f, returnKey, "100", juce::KeyPress::returnKey, 100.0f },         // off the keys' 1 % grid
        { midGain, 0.0f, juce::KeyPress ('3', {}, '3'), ".5", juce::KeyPress::returnKey, 3.5f }, // the digit starts the text
        { threshold, -50.0f, juce::KeyPress ('-', {}, '-'), "62", juce::KeyPress::returnKey, -62.0f },
        { inputTrim, 0.0f, returnKey, "6", juce::KeyPress::escapeKey, 0.0f },               // Escape cancels
        { reference, 440.0f, returnKey, "432", juce::KeyPress::escapeKey, 440.0f },         // ... and leaves the tuner open
    };

    for (const auto& c : cases)
    {
        auto& knob = slider (c.knob);
        const auto id = knob.getComponentID();
        SCOPED_TRACE (id + " " + c.typed);
        editor->setTunerOpen (c.knob == reference);
        setPlain (id, c.start);
        knob.grabKeyboardFocus();
        host.events.clear();

        EXPECT_TRUE (press (c.opener));
        auto* field = dynamic_cast<juce::TextEditor*> (focused());
        ASSERT_NE (field, nullptr);
        ASSERT_TRUE (knob.isParentOf (field));
        for (auto ch : c.typed)
            press (juce::KeyPress (ch, {}, ch));
        EXPECT_TRUE (press (key (c.closer)));

        EXPECT_NEAR (plain (id), c.expected, 1e-4);
        EXPECT_EQ (gesturesFor (id), c.expected != c.start ? "bve" : "");
        EXPECT_EQ (focused(), &knob); // the keys work the knob again
        EXPECT_EQ (editor->isTunerOpen(), c.knob == reference);
    }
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
    const auto inside = boundsIn (*editor, slider (threshold)).reduced (2);
    const auto ringOnEdge = [&] (const juce::Image& image)
    {
        return pixels::count (image, inside.withHeight (3), isRing) + pixels::count (image, inside.withWidth (3), isRing);
    };
    EXPECT_GT (ringOnEdge (withRing), 100);
    EXPECT_EQ (ringOnEdge (untouched), 0);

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

TEST_F (KeyboardTest, TheRingStaysInsideItsControlAndDiffersFromTheSelectedOutline)
{
    auto& ring = editor->getAccessibility().focusRing;
    editor->setTunerOpen (true);
    editor->timerCallback();

    // Every stop of the Tab cycle: the ring changes no pixel outside the control (the meters'
    // readouts, the slope captions and the neighbouring button stay as they are) and some inside.
    presetBar().presetBox.grabKeyboardFocus();
    std::vector<juce::Component*> seen;
    while (std::find (seen.begin(), seen.end(), focused()) == seen.end())
    {
        auto* control = focused();
        seen.push_back (control);
        press (key (juce::KeyPress::tabKey));
        control = focused();
        ASSERT_EQ (ring.getTarget(), control);

        const auto withRing = render();
        ring.setVisible (false);
        const auto without = render();
        ring.setVisible (true);

        const auto own = boundsIn (*editor, *control);
        int outside = 0, inside = 0;
        for (int y = 0; y < without.getHeight(); ++y)
            for (int x = 0; x < without.getWidth(); ++x)
                if (withRing.getPixelAt (x, y) != without.getPixelAt (x, y))
                    ++(own.contains (x, y) ? inside : outside);
        EXPECT_EQ (outside, 0) << titleOf (control);
        EXPECT_GT (inside, 50) << titleOf (control);
    }

    // On the selected display button the selection's outline still shows in the accent, and the
    // ring beside it in a colour that stands out from it and from the window.
    auto& strobe = tunerPanel().strobeButton;
    setPlain ("tunerMode", 0.0f);
    editor->timerCallback();
    strobe.grabKeyboardFocus();
    deliverMessages(); // the ring follows the focus just after it moves
    const auto image = render();
    const auto area = boundsIn (*editor, strobe);
    EXPECT_GT (pixels::count (image, area, pixels::isAccent), 50);
    EXPECT_GT (pixels::count (image, area, isRing), 100);
    EXPECT_GE (contrast (velmora::palette::focus, velmora::palette::accent), 3.0);
    EXPECT_GE (contrast (velmora::palette::focus, velmora::palette::background), 3.0);
}

TEST_F (KeyboardTest, CtrlZBringsBackTheSettingsALastResetCleared)
{
    const auto ctrlZ = key ('z', juce::ModifierKeys::commandModifier);
    auto& presets = processor.getPresetManager();
    const auto setUp = [&]
    {
        setPlain ("threshold", -30.0f);
        setPlain ("lowHz", 120.0f);
        presets.setPresetName ("Lead");
    };

    setUp();
    clickOn (presetBar().resetButton);
    ASSERT_EQ (plain ("threshold"), -50.0f); // the default
    ASSERT_NE (plain ("lowHz"), 120.0f);

    EXPECT_TRUE (press (ctrlZ));
    EXPECT_EQ (plain ("threshold"), -30.0f);
    EXPECT_NEAR (plain ("lowHz"), 120.0f, 1e-3);
    EXPECT_EQ (presets.getPresetName(), juce::String ("Lead"));
    EXPECT_FALSE (press (ctrlZ)); // once only; the key is then the host's

    // A change after the reset makes the reset's settings the user's own: nothing to take back.
    clickOn (presetBar().resetButton);
    setPlain ("speed", 20.0f);
    EXPECT_FALSE (press (ctrlZ));
    EXPECT_EQ (plain ("speed"), 20.0f);
}
