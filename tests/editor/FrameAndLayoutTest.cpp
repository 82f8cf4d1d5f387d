#include "EditorFixture.h"

#include <set>

using namespace velmora::controls;

namespace
{
std::set<juce::Component*> visibleChildren (juce::Component& parent)
{
    std::set<juce::Component*> shown;
    for (auto* child : parent.getChildren())
        if (child->isVisible())
            shown.insert (child);
    return shown;
}
} // namespace

TEST_F (EditorTest, NewEditorStartsClosedWithTheFirstTickAlreadyApplied)
{
    editor.reset();
    processor.tunerOpen = true; // left open by an earlier editor
    editor = std::make_unique<VelmoraEditor> (processor);

    EXPECT_EQ (editor->getWidth(), 1080);
    EXPECT_EQ (editor->getHeight(), 480);
    EXPECT_FALSE (editor->tunerOpen);
    EXPECT_FALSE (processor.tunerOpen.load());
    EXPECT_FALSE (editor->presetPanel.isVisible());
    EXPECT_TRUE (editor->isTimerRunning());
    EXPECT_EQ (editor->getTimerInterval(), 33);

    EXPECT_EQ (editor->gateModeButton.getButtonText(), "TIGHT");
    EXPECT_EQ (editor->lowSlopeButton.getButtonText(), "12 dB/oct");
    EXPECT_EQ (editor->highSlopeButton.getButtonText(), "12 dB/oct");
    EXPECT_EQ (editor->tunerOpenButton.getButtonText(), "Open tuner");
    EXPECT_TRUE (editor->strobeButton.getToggleState());
}

TEST_F (EditorTest, TunerPanelShowsExactlySixControlsAndResizesTheWindow)
{
    const auto closedSet = visibleChildren (*editor);
    const std::set<juce::Component*> panelControls { &editor->tunerCloseButton, &editor->muteSwitch,
                                                     &editor->strobeButton,     &editor->needleButton,
                                                     &slider (reference),       &editor->sliderLabels[reference] };
    for (auto* c : panelControls)
        EXPECT_EQ (closedSet.count (c), 0u) << c->getName();

    editor->tunerOpenButton.onClick();

    EXPECT_EQ (editor->getHeight(), 820);
    EXPECT_TRUE (editor->tunerOpen);
    EXPECT_TRUE (processor.tunerOpen.load());
    EXPECT_EQ (editor->tunerOpenButton.getButtonText(), "Close tuner");
    EXPECT_TRUE (editor->tunerOpenButton.getToggleState());

    std::set<juce::Component*> added;
    for (auto* c : visibleChildren (*editor))
        if (closedSet.count (c) == 0)
            added.insert (c);
    EXPECT_EQ (added, panelControls);

    // Every control of the open window lies inside it.
    for (auto* c : editor->getChildren())
    {
        if (c->isVisible())
        {
            EXPECT_TRUE (editor->getLocalBounds().contains (c->getBounds())) << c->getName();
        }
    }

    editor->tunerCloseButton.onClick();

    EXPECT_EQ (editor->getHeight(), 480);
    EXPECT_FALSE (processor.tunerOpen.load());
    EXPECT_EQ (visibleChildren (*editor), closedSet);
    EXPECT_EQ (editor->tunerOpenButton.getButtonText(), "Open tuner");
    EXPECT_FALSE (editor->tunerOpenButton.getToggleState());
}

TEST_F (EditorTest, OpeningTheTunerResetsItsDisplay)
{
    editor->tunerDisplay = { 69, 12.0, 5.0, true };
    editor->setTunerOpen (true);
    EXPECT_EQ (editor->tunerDisplay.lastNote, -1);
    EXPECT_EQ (editor->tunerDisplay.cents, 0.0);
    EXPECT_EQ (editor->tunerDisplay.strobePhase, 0.0);
    EXPECT_FALSE (editor->tunerDisplay.tracking);
}

TEST_F (EditorTest, SliderTextsCarryOneSuffixEach)
{
    // The value each slider shows at the parameter defaults.
    const std::array<const char*, numSliders> expected { "0.0 dB",  "-50.0 dB",  "70.0 %", "80.0 Hz", "350.0 Hz",
                                                         "10.00 kHz", "0.0 dB", "0.0 dB", "440.0 Hz" };
    for (int i = 0; i < numSliders; ++i)
        EXPECT_EQ (slider (i).getTextFromValue (slider (i).getValue()), juce::String (expected[(size_t) i])) << i;
}

TEST_F (EditorTest, NamingPanelStaysAboveEveryOtherChild)
{
    editor->setVisible (true);
    editor->presetPanel.setVisible (true);
    editor->setTunerOpen (true); // resizing and re-laying out must not bury it
    EXPECT_TRUE (editor->presetPanel.isAlwaysOnTop());
    EXPECT_EQ (editor->getChildren().getLast(), &editor->presetPanel);

    // The Mid Freq knob sits under the panel.
    const auto* hit = editor->getComponentAt (590, 250);
    ASSERT_NE (hit, nullptr);
    EXPECT_TRUE (hit == &editor->presetPanel || editor->presetPanel.isParentOf (hit));
}
