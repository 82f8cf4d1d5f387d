// Where the keyboard focus goes when nothing in the window has it: the window around the editor
// taking it, the focused control going away, and Tab never leaving the editor for the buttons of
// the application around it.

#include "HeadlessDesktop.h"
#include "presets/PresetTestSupport.h"

using namespace velmora::controls;

namespace
{
const juce::KeyPress tab (juce::KeyPress::tabKey);
const juce::KeyPress shiftTab (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
} // namespace

class FocusKeepingTest : public EditorOnDesktopTest
{
protected:
    // The editor in an application's window, as the Standalone shows it.
    void putInApplicationWindow()
    {
        window.reset();
        window = std::make_unique<HeadlessWindow> (*editor, HeadlessWindow::Kind::application);
    }
};

TEST_F (FocusKeepingTest, TheApplicationWindowTakingTheFocusPassesItToTheControls)
{
    putInApplicationWindow();

    // At launch the window takes the focus itself; the first control gets it.
    window->getPeer()->handleFocusGain();
    deliverMessages();
    ASSERT_EQ (focused(), &presetBar().presetBox);
    press (tab);
    EXPECT_EQ (focused(), &presetBar().saveButton);

    // Away to another application and back: the same control.
    slider (threshold).grabKeyboardFocus();
    deliverMessages();
    window->getPeer()->handleFocusLoss();
    deliverMessages();
    window->getPeer()->handleFocusGain();
    deliverMessages();
    EXPECT_EQ (focused(), &slider (threshold));

    // A click on the window's title bar gives the window the focus: it goes back to that control.
    window->grabKeyboardFocus();
    deliverMessages();
    EXPECT_EQ (focused(), &slider (threshold));
}

TEST_F (FocusKeepingTest, TabStaysInTheEditorAndInAnOpenDialog)
{
    putInApplicationWindow();
    auto& options = window->ownButton;

    slider (outputLevel).grabKeyboardFocus();
    press (tab);
    EXPECT_EQ (focused(), &presetBar().presetBox);
    press (shiftTab);
    EXPECT_EQ (focused(), &slider (outputLevel));

    // The naming dialog keeps Tab and Shift+Tab among its own controls, and Escape still closes it.
    presetBar().saveAsButton.grabKeyboardFocus();
    press (juce::KeyPress (juce::KeyPress::spaceKey));
    auto& dialog = editor->getPresetPanel();
    ASSERT_TRUE (dialog.isVisible());
    std::vector<juce::Component*> visited;
    for (int i = 0; i < 4; ++i)
    {
        press (tab);
        visited.push_back (focused());
    }
    for (int i = 0; i < 4; ++i)
    {
        press (shiftTab);
        visited.push_back (focused());
    }
    for (auto* c : visited)
        EXPECT_TRUE (dialog.isParentOf (c)) << titleOf (c);
    EXPECT_EQ (std::count (visited.begin(), visited.end(), &options), 0);

    press (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (focused(), &presetBar().saveAsButton);
}

TEST_F (FocusKeepingTest, DeletingThePresetLeavesTheFocusOnThePresetBox)
{
    presettest::ScratchFolder scratch;
    window.reset();
    editor = std::make_unique<VelmoraEditor> (processor, scratch.folder);
    window = std::make_unique<HeadlessWindow> (*editor);
    ASSERT_TRUE (processor.getPresetManager().savePresetFile (scratch.file ("Lead.velmora")));
    presetBar().refreshList (true);
    ASSERT_TRUE (presetBar().deleteButton.isEnabled());

    // Delete, then OK (the question starts on Cancel).
    presetBar().deleteButton.grabKeyboardFocus();
    press (juce::KeyPress (juce::KeyPress::spaceKey));
    ASSERT_EQ (focused(), &editor->getPresetPanel().cancelButton);
    press (shiftTab);
    ASSERT_EQ (focused(), &editor->getPresetPanel().okButton);
    press (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_FALSE (scratch.file ("Lead.velmora").exists());
    ASSERT_FALSE (presetBar().deleteButton.isEnabled());

    EXPECT_EQ (focused(), &presetBar().presetBox);
    press (tab);
    EXPECT_EQ (focused(), &presetBar().saveButton);
}

TEST_F (FocusKeepingTest, AFocusedControlGoingAwayPassesTheFocusToItsPart)
{
    struct Case
    {
        const char* what;
        std::function<void (juce::Component&)> takeAway, giveBack;
    };
    const std::vector<Case> cases {
        { "disabled", [] (juce::Component& c) { c.setEnabled (false); }, [] (juce::Component& c) { c.setEnabled (true); } },
        { "hidden", [] (juce::Component& c) { c.setVisible (false); }, [] (juce::Component& c) { c.setVisible (true); } },
        { "removed", [] (juce::Component& c) { c.getParentComponent()->removeChildComponent (&c); },
          [this] (juce::Component& c) { gate().addAndMakeVisible (c); } },
    };

    auto& speed = slider (velmora::controls::speed);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        speed.grabKeyboardFocus();
        deliverMessages();
        c.takeAway (speed);
        deliverMessages();
        EXPECT_EQ (focused(), &gate().gateSwitch);
        press (tab);
        EXPECT_EQ (focused(), &slider (threshold));
        c.giveBack (speed);
    }
}
