#include "EditorFixture.h"

#include <algorithm>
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

namespace
{
// Where resized() puts every child. The layout is the same in both window states; the tuner
// panel's controls are only shown while it is open, and the naming panel only on demand.
enum class Shown
{
    always,
    withTunerOpen,
    onDemand
};

struct Placement
{
    const char* what;
    juce::Component* component;
    juce::Rectangle<int> bounds; // in the parent's coordinates
    Shown shown;
};

std::vector<Placement> windowLayout (VelmoraEditor& e)
{
    auto& s = e.sliders;
    auto& l = e.sliderLabels;
    return {
        { "preset box", &e.presetBox, { 600, 20, 210, 32 }, Shown::always },
        { "Save", &e.saveButton, { 820, 20, 65, 32 }, Shown::always },
        { "Save As", &e.saveAsButton, { 892, 20, 83, 32 }, Shown::always },
        { "Reset", &e.resetButton, { 985, 20, 65, 32 }, Shown::always },
        { "Rename", &e.renameButton, { 820, 58, 65, 27 }, Shown::always },
        { "Delete", &e.deleteButton, { 892, 58, 83, 27 }, Shown::always },
        { "Input Trim", &s[inputTrim], { 25, 255, 120, 132 }, Shown::always },
        { "Input Trim label", &l[inputTrim], { 25, 389, 120, 21 }, Shown::always },
        { "Threshold", &s[threshold], { 170, 160, 106, 175 }, Shown::always },
        { "Threshold label", &l[threshold], { 170, 283, 106, 25 }, Shown::always },
        { "Speed", &s[speed], { 281, 160, 106, 175 }, Shown::always },
        { "Speed label", &l[speed], { 281, 283, 106, 25 }, Shown::always },
        { "Low Cut", &s[lowCut], { 415, 160, 110, 175 }, Shown::always },
        { "Low Cut label", &l[lowCut], { 415, 283, 110, 25 }, Shown::always },
        { "Mid Freq", &s[midFreq], { 535, 160, 110, 175 }, Shown::always },
        { "Mid Freq label", &l[midFreq], { 535, 283, 110, 25 }, Shown::always },
        { "High Cut", &s[highCut], { 655, 160, 110, 175 }, Shown::always },
        { "High Cut label", &l[highCut], { 655, 283, 110, 25 }, Shown::always },
        { "Output Level", &s[outputLevel], { 935, 255, 120, 132 }, Shown::always },
        { "Output Level label", &l[outputLevel], { 935, 389, 120, 21 }, Shown::always },
        { "Mid Gain", &s[midGain], { 535, 358, 110, 45 }, Shown::always },
        { "Mid Gain label", &l[midGain], { 535, 337, 110, 20 }, Shown::always },
        { "gate switch", &e.gateSwitch, { 337, 109, 48, 28 }, Shown::always },
        { "EQ switch", &e.eqSwitch, { 716, 109, 48, 28 }, Shown::always },
        { "gate mode", &e.gateModeButton, { 208, 367, 139, 29 }, Shown::always },
        { "low slope", &e.lowSlopeButton, { 419, 358, 102, 32 }, Shown::always },
        { "high slope", &e.highSlopeButton, { 659, 358, 102, 32 }, Shown::always },
        { "Open tuner", &e.tunerOpenButton, { 795, 193, 115, 45 }, Shown::always },
        { "TUNER section mute", &e.tileMuteSwitch, { 828, 350, 48, 28 }, Shown::always },
        { "Close", &e.tunerCloseButton, { 958, 465, 80, 28 }, Shown::withTunerOpen },
        { "tuner panel mute", &e.muteSwitch, { 594, 780, 282, 30 }, Shown::withTunerOpen },
        { "Strobe", &e.strobeButton, { 882, 780, 76, 30 }, Shown::withTunerOpen },
        { "Needle", &e.needleButton, { 960, 780, 76, 30 }, Shown::withTunerOpen },
        { "A4 REFERENCE label", &l[reference], { 45, 778, 116, 30 }, Shown::withTunerOpen },
        { "A4 reference", &s[reference], { 165, 782, 190, 26 }, Shown::withTunerOpen },
        { "naming panel", &e.presetPanel, { 285, 135, 510, 245 }, Shown::onDemand },
        { "dialog title", &e.dialogTitle, { 18, 12, 474, 30 }, Shown::always },
        { "dialog message", &e.dialogMessage, { 18, 48, 474, 65 }, Shown::always },
        { "name field", &e.nameEditor, { 20, 122, 470, 32 }, Shown::always },
        { "OK", &e.okButton, { 286, 189, 95, 32 }, Shown::always },
        { "Cancel", &e.cancelButton, { 391, 189, 95, 32 }, Shown::always },
    };
}

void expectWindowLayout (VelmoraEditor& e, bool tunerOpen)
{
    EXPECT_EQ (e.getLocalBounds().toString(), juce::Rectangle<int> (0, 0, 1080, tunerOpen ? 820 : 480).toString());

    const auto layout = windowLayout (e);
    for (const auto& p : layout)
    {
        SCOPED_TRACE (p.what);
        EXPECT_EQ (p.component->getBounds().toString(), p.bounds.toString()); // "x y width height"
        EXPECT_EQ (p.component->isVisible(), p.shown == Shown::always || (p.shown == Shown::withTunerOpen && tunerOpen));
    }

    // Nothing of the window's own is left out of the table.
    for (auto* child : e.getChildren())
    {
        if (child == &e.tooltipWindow) // placed by the framework beside the control it explains
            continue;
        const bool listed = std::any_of (layout.begin(), layout.end(), [child] (const Placement& p) { return p.component == child; });
        EXPECT_TRUE (listed) << child->getName();
    }

    // The NOISE GATE and DI EQ panels that paint() draws.
    EXPECT_EQ (e.gateRect.toString(), juce::Rectangle<int> (160, 96, 235, 319).toString());
    EXPECT_EQ (e.eqRect.toString(), juce::Rectangle<int> (405, 96, 370, 319).toString());
}
} // namespace

TEST_F (EditorTest, LayoutWithTheTunerClosed)
{
    expectWindowLayout (*editor, false);

    // And the same after a visit to the open state.
    editor->setTunerOpen (true);
    editor->setTunerOpen (false);
    expectWindowLayout (*editor, false);
}

TEST_F (EditorTest, LayoutWithTheTunerOpen)
{
    editor->setTunerOpen (true);
    expectWindowLayout (*editor, true);
}
