/*
 * Checks how controls are painted by rendering them to images and counting accent pixels or taking
 * the brightest value in a chosen area. The tests set a parameter or open the tuner, render one
 * control at a time and compare the result with a limit. Where the gate is switched off,
 * timerCallback is called by hand before the next render, so the editor takes up the new state
 * without waiting for its timer.
 */
#include "EditorFixture.h"

#include "editor/LookPrimitives.h"

using namespace velmora::controls;
using pixels::brightest;
using pixels::count;

TEST_F (EditorTest, OnlyTheOpenTunerButtonIsLitWhileOff)
{
    ASSERT_FALSE (tile().tunerOpenButton.getToggleState());
    EXPECT_GT (count (render (tile().tunerOpenButton), tile().tunerOpenButton.getLocalBounds(), pixels::isAccent), 50);
    EXPECT_EQ (count (render (presetBar().saveButton), presetBar().saveButton.getLocalBounds(), pixels::isAccent), 0);
    EXPECT_GT (brightest (render (presetBar().saveButton), presetBar().saveButton.getLocalBounds()), 215); // "Save" in the text colour
}

TEST_F (EditorTest, UnpoweredAndDisabledButtonsAreDimmed)
{
    auto& mode = gate().gateModeButton; // "TIGHT", toggled on
    EXPECT_GT (count (render (mode), mode.getLocalBounds(), pixels::isAccent), 50);

    setPlain ("gateOn", 0.0f);
    editor->timerCallback();
    const auto unpowered = render (mode);
    EXPECT_EQ (count (unpowered, mode.getLocalBounds(), pixels::isAccent), 0);
    // 0x98 is one above 0x97, the largest channel of that grey, so dimmed text at full strength
    // still passes.
    EXPECT_LT (brightest (unpowered, mode.getLocalBounds()), 0x98); // text in 0xFF879097
    EXPECT_TRUE (mode.isEnabled());

    // Rename is disabled while no listed preset is current: its text is drawn at alpha 0.3.
    ASSERT_FALSE (presetBar().renameButton.isEnabled());
    // Leaves out 6 pixels at each edge, so that a border does not count as text.
    const auto textArea = [] (juce::Button& b) { return b.getLocalBounds().reduced (6); };
    EXPECT_GT (brightest (render (presetBar().saveButton), textArea (presetBar().saveButton)), 215);
    EXPECT_LT (brightest (render (presetBar().renameButton), textArea (presetBar().renameButton)), 0x78); // 0.3 of the text colour over the face
}

TEST_F (EditorTest, PanelMuteSwitchShowsItsCaptionBesideTheTrack)
{
    editor->setTunerOpen (true);
    const auto isText = [] (juce::Colour c) { return pixels::maxChannel (c) > 200; };
    auto& panelSwitch = tunerPanel().muteSwitch;
    EXPECT_GT (count (render (panelSwitch), { 54, 0, panelSwitch.getWidth() - 54, panelSwitch.getHeight() }, isText), 30);
}

TEST_F (EditorTest, BypassedKnobLosesItsAccentButStaysUsable)
{
    auto& knob = slider (threshold);
    const auto valueBox = knob.getLocalBounds().removeFromBottom (25);

    const auto powered = render (knob);
    EXPECT_GT (count (powered, knob.getLocalBounds(), pixels::isAccent), 100);
    EXPECT_GT (brightest (powered, valueBox), 215);

    setPlain ("gateOn", 0.0f);
    editor->timerCallback();
    const auto unpowered = render (knob);
    EXPECT_EQ (count (unpowered, knob.getLocalBounds(), pixels::isAccent), 0);
    EXPECT_LT (brightest (unpowered, valueBox), 0x98);
    EXPECT_TRUE (knob.isEnabled());
}

TEST_F (EditorTest, LinearSlidersFillFromZeroOrFromTheirStart)
{
    // Sampled along the track's centre row, left and right of the middle.
    const auto fill = [] (juce::Slider& s)
    {
        const auto image = render (s);
        // A text box below or to the right is taken off first. A slider 60 high with a 20 high box
        // below is sampled at row 20; a track 60 wide is sampled at x 0 to 21 and 38 to 59, which
        // keeps whatever is drawn around the middle out of both counts.
        const int y = (s.getHeight() - (s.getTextBoxPosition() == juce::Slider::TextBoxBelow ? s.getTextBoxHeight() : 0)) / 2;
        const int width = s.getTextBoxPosition() == juce::Slider::TextBoxRight ? s.getWidth() - s.getTextBoxWidth() : s.getWidth();
        return std::pair<int, int> { count (image, { 0, y, width / 2 - 8, 1 }, pixels::isAccent),
                                     count (image, { width / 2 + 8, y, width / 2 - 8, 1 }, pixels::isAccent) };
    };

    auto& gainSlider = slider (midGain);
    setPlain ("mudDb", 10.0f);
    // A fill drawn from the left end would colour the left sample too and fail here.
    auto [left, right] = fill (gainSlider);
    EXPECT_EQ (left, 0);
    EXPECT_GT (right, 5);

    setPlain ("mudDb", -10.0f);
    std::tie (left, right) = fill (gainSlider);
    EXPECT_GT (left, 5);
    EXPECT_EQ (right, 0);

    editor->setTunerOpen (true);
    setPlain ("reference", 470.0f);
    std::tie (left, right) = fill (slider (reference));
    EXPECT_GT (left, 5); // from the left end, through the middle
    EXPECT_GT (right, 5);
}

TEST_F (EditorTest, InputAndOutputValueBoxesHaveNoFace)
{
    // The face's outline runs 2 px inside the box; without a face the panel shows through.
    for (const int index : { inputTrim, threshold, outputLevel })
    {
        auto& s = slider (index);
        const auto box = s.getLocalBounds().removeFromBottom (25).withSizeKeepingCentre (100, 25);
        // The sample takes in columns 0 to 3 of the box, and so the outline at 2 pixels.
        const int outline = brightest (render (s), { box.getX(), box.getCentreY() - 2, 4, 5 });
        if (index == threshold)
        {
            // This knob shows that the sample lies where a face's outline is drawn, which gives
            // the dark result for the other two its meaning.
            EXPECT_GT (outline, 0x40) << index;
        }
        else
        {
            EXPECT_LT (outline, 0x30) << index;
        }
    }
}
