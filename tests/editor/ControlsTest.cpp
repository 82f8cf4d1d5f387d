/*
 * Drives the editor's knobs, buttons, switches and value boxes with synthetic mouse events, clicks
 * and typed text, then checks the parameters behind them. Where the host matters, a HostListener
 * records each change as letters: b opens a gesture, v is a value and e closes it. Some button
 * texts and states are read only after a direct call to timerCallback, which brings them up to
 * date with the parameters.
 */
#include "EditorFixture.h"

#include "editor/LookPrimitives.h"

using namespace velmora::controls;

namespace
{
// The slider keeps its text box as a child Label. The first one found is returned, or null for a
// slider without a box, so callers assert before using it.
juce::Label* valueBox (juce::Slider& s)
{
    for (auto* child : s.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}
} // namespace

TEST_F (EditorTest, FrequencyKnobsShowHertzOrKilohertz)
{
    struct Case
    {
        double hz;
        const char* text;
    };
    // The unit is chosen from the exact value, before rounding: 999.96 is below 1000, so it stays
    // in hertz and rounds up to "1000.0 Hz", while 1000.0 itself becomes "1.00 kHz". Hertz take
    // one decimal and kilohertz two.
    for (const auto c : { Case { 80.0, "80.0 Hz" }, Case { 350.0, "350.0 Hz" }, Case { 999.96, "1000.0 Hz" },
                          Case { 1000.0, "1.00 kHz" }, Case { 1500.0, "1.50 kHz" }, Case { 10000.0, "10.00 kHz" } })
        for (const int index : { lowCut, midFreq, highCut })
            EXPECT_EQ (slider (index).getTextFromValue (c.hz), juce::String (c.text)) << index;
}

TEST_F (EditorTest, TypedFrequenciesReachTheParameterInsideAGesture)
{
    struct Case
    {
        const char* typed;
        float expectedHz;
    };
    HostListener host;
    processor.addListener (&host);
    const int index = parameterIndex (processor, "mudHz");
    auto* box = valueBox (slider (midFreq));
    ASSERT_NE (box, nullptr);

    // A k in either case multiplies by 1000, with or without "Hz" after it. "12K" means 12000 and
    // is held to the parameter's upper limit of 5000, and a "k" without digits ends at the lower
    // limit of 150.
    for (const auto c : { Case { "1.2k", 1200.0f }, Case { "300", 300.0f }, Case { "1200", 1200.0f },
                          Case { "2 kHz", 2000.0f }, Case { "800 Hz", 800.0f }, Case { "12K", 5000.0f },
                          Case { "k", 150.0f } })
    {
        // 440 differs from each expected result, so each entry has to produce a real change.
        setPlain ("mudHz", 440.0f);
        // Drops whatever setting the start value recorded, so the sequence below belongs to the
        // typed text alone.
        host.events.clear();

        box->setText (c.typed, juce::sendNotificationSync);

        EXPECT_NEAR (plain ("mudHz"), c.expectedHz, 0.05f) << c.typed;
        const auto sequence = host.sequenceFor (index);
        EXPECT_EQ (sequence.front(), 'b') << c.typed;
        EXPECT_EQ (sequence.back(), 'e') << c.typed;
        EXPECT_NE (sequence.find ('v'), std::string::npos) << c.typed;
    }
    // The listener is local to the test while the processor belongs to the fixture, so it has to
    // be detached before it goes out of scope.
    processor.removeListener (&host);
}

TEST_F (EditorTest, DraggingAKnobIsOneGesture)
{
    HostListener host;
    processor.addListener (&host);
    auto& knob = slider (threshold);
    const float before = plain ("threshold");

    const juce::Point<float> start (53.0f, 75.0f);
    knob.mouseDown (mouseEventOn (knob, juce::ModifierKeys::leftButtonModifier, start));
    // Screen y grows downwards, so negative offsets drag upwards. The five moves end 40 pixels
    // above the start, where the button is then released.
    for (int step = 1; step <= 5; ++step)
        knob.mouseDrag (mouseEventOn (knob, juce::ModifierKeys::leftButtonModifier, start.translated (0.0f, -8.0f * (float) step)));
    knob.mouseUp (mouseEventOn (knob, juce::ModifierKeys(), start.translated (0.0f, -40.0f)));

    EXPECT_GT (plain ("threshold"), before + 1.0f); // dragging up turns it up
    const auto sequence = host.sequenceFor (parameterIndex (processor, "threshold"));
    ASSERT_GE (sequence.size(), 3u);
    EXPECT_EQ (sequence.front(), 'b');
    EXPECT_EQ (sequence.back(), 'e');
    // A single b shows that the moves share one gesture; a gesture per move would give several.
    EXPECT_EQ (std::count (sequence.begin(), sequence.end(), 'b'), 1);
    processor.removeListener (&host);
}

TEST_F (EditorTest, DoubleClickAndAltClickResetEverySliderToItsDefault)
{
    // Listed in the order of the slider indices, which is also the order of sliderRows. A new
    // slider needs its default at the same position.
    const std::array<float, numSliders> defaults { 0.0f, -50.0f, 70.0f, 80.0f, 350.0f, 10000.0f, 0.0f, 0.0f, 440.0f };
    const auto moveAway = [this] (int index)
    {
        // The host value is normalised to 0..1, so one number moves every slider whatever its
        // range. The ASSERT_NE below confirms that it has left the default, as otherwise a reset
        // that does nothing would pass.
        processor.parameter (sliderRows[(size_t) index].param).setValueNotifyingHost (0.93f);
    };

    for (int index = 0; index < numSliders; ++index)
    {
        const juce::String id (velmora::idOf (sliderRows[(size_t) index].param));
        auto& s = slider (index);
        const juce::Point<float> centre (s.getLocalBounds().getCentre().toFloat());

        moveAway (index);
        ASSERT_NE (plain (id), defaults[(size_t) index]) << id;
        s.mouseDoubleClick (mouseEventOn (s, juce::ModifierKeys::leftButtonModifier, centre, 2));
        EXPECT_FLOAT_EQ (plain (id), defaults[(size_t) index]) << id << " double-click";

        moveAway (index);
        const juce::ModifierKeys altClick (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
        s.mouseDown (mouseEventOn (s, altClick, centre));
        s.mouseUp (mouseEventOn (s, juce::ModifierKeys::altModifier, centre));
        EXPECT_FLOAT_EQ (plain (id), defaults[(size_t) index]) << id << " Alt+click";
    }
}

TEST_F (EditorTest, SlopeButtonsCycleThroughTheFiveSlopes)
{
    for (auto* button : { &eq().lowSlopeButton, &eq().highSlopeButton })
    {
        juce::StringArray seen;
        // Starting from 12 dB/oct, five clicks go through all the slopes, wrapping from 48 back to
        // 6, and finish where they began. That is why both parameters are 1 at the end.
        for (int clickCount = 0; clickCount < 5; ++clickCount)
        {
            click (*button);
            // The button steps through choices and must not latch as an on/off toggle.
            EXPECT_FALSE (button->getToggleState());
            editor->timerCallback();
            seen.add (button->getButtonText());
        }
        EXPECT_EQ (seen.joinIntoString (","), "24 dB/oct,36 dB/oct,48 dB/oct,6 dB/oct,12 dB/oct");
    }
    EXPECT_EQ (plain ("lowSlope"), 1.0f);
    EXPECT_EQ (plain ("highSlope"), 1.0f);
}

TEST_F (EditorTest, GateModeButtonFlipsTheModeEvenWhileBypassed)
{
    setPlain ("gateOn", 0.0f);
    editor->timerCallback();
    auto& mode = gate().gateModeButton;
    // The bypassed section counts as unpowered while its button stays enabled. Both are asserted
    // first, since the clicks below prove nothing about bypass otherwise.
    ASSERT_FALSE (velmora::isSectionPowered (mode));
    ASSERT_TRUE (mode.isEnabled());

    click (mode);
    EXPECT_EQ (plain ("gateMode"), 0.0f);
    editor->timerCallback();
    EXPECT_EQ (mode.getButtonText(), "SMOOTH");
    EXPECT_FALSE (mode.getToggleState());

    click (mode);
    EXPECT_EQ (plain ("gateMode"), 1.0f);
    editor->timerCallback();
    EXPECT_EQ (mode.getButtonText(), "TIGHT");
    EXPECT_TRUE (mode.getToggleState());
}

TEST_F (EditorTest, BothMuteSwitchesFollowTunerMute)
{
    HostListener host;
    processor.addListener (&host);
    const int index = parameterIndex (processor, "tunerMute");
    ASSERT_TRUE (tile().tileMuteSwitch.getToggleState());
    ASSERT_TRUE (tunerPanel().muteSwitch.getToggleState());

    click (tile().tileMuteSwitch); // with the tuner closed: changes the parameter all the same
    EXPECT_EQ (plain ("tunerMute"), 0.0f);
    EXPECT_FALSE (tunerPanel().muteSwitch.getToggleState());
    // Exactly one gesture holding one value: following the parameter must not make the second
    // switch send a change of its own.
    EXPECT_EQ (host.sequenceFor (index), "bve");

    editor->setTunerOpen (true);
    click (tunerPanel().muteSwitch);
    EXPECT_EQ (plain ("tunerMute"), 1.0f);
    EXPECT_TRUE (tile().tileMuteSwitch.getToggleState());

    // No timer callback runs in this test, so both switches must follow the parameter as soon as
    // it changes.
    setPlain ("tunerMute", 0.0f); // from the host
    EXPECT_FALSE (tunerPanel().muteSwitch.getToggleState());
    EXPECT_FALSE (tile().tileMuteSwitch.getToggleState());
    processor.removeListener (&host);
}

TEST_F (EditorTest, SectionSwitchesAndModeButtonsSetTheirParameters)
{
    click (gate().gateSwitch);
    EXPECT_EQ (plain ("gateOn"), 0.0f);
    click (eq().eqSwitch);
    EXPECT_EQ (plain ("eqOn"), 0.0f);

    editor->setTunerOpen (true);
    click (tunerPanel().needleButton);
    EXPECT_EQ (plain ("tunerMode"), 1.0f);
    editor->timerCallback();
    EXPECT_TRUE (tunerPanel().needleButton.getToggleState());
    EXPECT_FALSE (tunerPanel().strobeButton.getToggleState());

    click (tunerPanel().strobeButton);
    EXPECT_EQ (plain ("tunerMode"), 0.0f);
}

TEST_F (EditorTest, ValueBoxesRefuseTextThatIsNotAFiniteNumber)
{
    for (int index = 0; index < numSliders; ++index)
    {
        auto& s = slider (index);
        auto* box = valueBox (s);
        ASSERT_NE (box, nullptr) << index;
        const auto id = s.getComponentID();

        // 1e999 is too large for a double and reads as infinity, so it must be refused like the
        // spelled-out forms, also with a unit behind it.
        for (const char* typed : { "nan", "NaN", "inf", "-inf", "1e999", "-1e999 Hz" })
        {
            const float before = plain (id);
            box->setText (typed, juce::sendNotificationSync);

            EXPECT_EQ (plain (id), before) << id << " <- " << typed;
            // The refused text must not stay in the box, which goes back to the formatted current
            // value.
            EXPECT_EQ (box->getText(), s.getTextFromValue (s.getValue())) << id << " <- " << typed;
        }
    }
}

TEST_F (EditorTest, TooltipsAreShownByTheWindow)
{
    juce::TooltipWindow* tooltips = nullptr;
    for (auto* control : controlsOf (*editor))
        if (auto* t = dynamic_cast<juce::TooltipWindow*> (control))
            tooltips = t;
    ASSERT_NE (tooltips, nullptr) << "nothing would ever show a tooltip";
    EXPECT_EQ (tooltips->getParentComponent(), editor.get());

    // The list type is spelled out because pointers to different control classes would not deduce
    // to one common type.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &slider (reference), &slider (speed), &slider (midFreq), &tile().tileMuteSwitch, &gate().gateSwitch,
             &eq().eqSwitch })
    {
        // What the window shows once the mouse rests there (it asks only while the host's window
        // is in front, so the text is read from the control itself).
        auto* client = dynamic_cast<juce::TooltipClient*> (c);
        ASSERT_NE (client, nullptr) << c->getComponentID();
        EXPECT_TRUE (client->getTooltip().isNotEmpty()) << c->getComponentID();
    }
}
