/*
 * Checks what the editor window shows and where each part sits, with the tuner closed and open.
 * The tests call button handlers, setTunerOpen() and timerCallback() directly and pump no
 * messages, so every effect they check has to happen within the call itself. Which controls are
 * shown is compared as sets of component pointers, taken before and after a change. Positions come
 * from one table of expected rectangles in window coordinates, and both layout tests run through
 * it. The last test needs no editor: it moves a bare component with keepOnScreen() and checks
 * where it lands.
 */
#include "EditorFixture.h"
#include "editor/ScreenPlacement.h"

#include <algorithm>
#include <set>

using namespace velmora::controls;

namespace
{
// Gathers the controls that are visible along with all their parents below the window. The
// window's own visibility is not looked at, so this works on an editor that was never shown. A set
// makes two results comparable whatever order the tree walk finds the controls in.
std::set<juce::Component*> shownControls (juce::Component& window)
{
    std::set<juce::Component*> shown;
    for (auto* c : controlsOf (window))
        if (isShownIn (*c, window))
            shown.insert (c);
    return shown;
}
} // namespace

TEST_F (EditorTest, NewEditorStartsClosedWithTheFirstTickAlreadyApplied)
{
    // Destroys the fixture's editor first; assigning a new one directly would build it while the
    // old one still exists. With no editor alive, the flag set next can only be cleared by the new
    // editor.
    editor.reset();
    processor.setTunerOpen (true); // left open by an earlier editor
    editor = std::make_unique<VelmoraEditor> (processor);

    EXPECT_EQ (editor->getWidth(), 1080);
    EXPECT_EQ (editor->getHeight(), 480);
    EXPECT_TRUE (editor->isOpaque());
    EXPECT_FALSE (editor->isTunerOpen());
    EXPECT_FALSE (processor.isTunerOpen());
    EXPECT_FALSE (editor->getPresetPanel().isVisible());
    // An interval of 33 ms gives about 30 ticks a second.
    EXPECT_TRUE (editor->isTimerRunning());
    EXPECT_EQ (editor->getTimerInterval(), 33);

    // Nothing here calls timerCallback(), so these texts and the strobe state must already be in
    // place when the constructor returns.
    EXPECT_EQ (gate().gateModeButton.getButtonText(), "TIGHT");
    EXPECT_EQ (eq().lowSlopeButton.getButtonText(), "12 dB/oct");
    EXPECT_EQ (eq().highSlopeButton.getButtonText(), "12 dB/oct");
    EXPECT_EQ (tile().tunerOpenButton.getButtonText(), "Open tuner");
    EXPECT_TRUE (tunerPanel().strobeButton.getToggleState());
}

TEST_F (EditorTest, TunerPanelShowsExactlySixControlsAndResizesTheWindow)
{
    // Taken before the tuner opens; both the set difference and the final check after closing are
    // measured against it.
    const auto closedSet = shownControls (*editor);
    auto& panel = tunerPanel();
    const std::set<juce::Component*> panelControls { &panel.tunerCloseButton, &panel.muteSwitch, &panel.strobeButton,
                                                     &panel.needleButton,     &slider (reference), &sliderLabel (reference) };
    // None of the six may be visible yet, or the difference below would leave it out.
    for (auto* c : panelControls)
        EXPECT_EQ (closedSet.count (c), 0u) << c->getName();

    tile().tunerOpenButton.onClick();

    // The open window is 340 px taller than the closed 480; the width is covered by the layout
    // tests.
    EXPECT_EQ (editor->getHeight(), 820);
    EXPECT_TRUE (editor->isTunerOpen());
    EXPECT_TRUE (processor.isTunerOpen());
    EXPECT_EQ (tile().tunerOpenButton.getButtonText(), "Close tuner");
    EXPECT_TRUE (tile().tunerOpenButton.getToggleState());

    std::set<juce::Component*> added;
    for (auto* c : shownControls (*editor))
        if (closedSet.count (c) == 0)
            added.insert (c);
    // Comparing whole sets fails on a missing control as well as on an unexpected seventh one.
    EXPECT_EQ (added, panelControls);

    // Every control of the open window lies inside it.
    for (auto* c : shownControls (*editor))
        EXPECT_TRUE (editor->getLocalBounds().contains (boundsIn (*editor, *c))) << c->getName();

    // Closes from the panel's own button rather than the tile's, so the tile's text and toggle
    // state have to follow a change made elsewhere.
    panel.tunerCloseButton.onClick();

    EXPECT_EQ (editor->getHeight(), 480);
    EXPECT_FALSE (processor.isTunerOpen());
    EXPECT_EQ (shownControls (*editor), closedSet);
    EXPECT_EQ (tile().tunerOpenButton.getButtonText(), "Open tuner");
    EXPECT_FALSE (tile().tunerOpenButton.getToggleState());
}

// Fills the tuner display from a published reading, then checks that a call to setTunerOpen() with
// either value empties it.
TEST_F (EditorTest, OpeningOrClosingTheTunerResetsItsDisplay)
{
    auto& worker = processor.getTunerWorker();
    // Pins the worker's clock at 10000, so the reading stamped 9990 stays 10 old however slowly
    // the test runs.
    worker.setClock ([] { return 10000.0; });
    worker.publishReading ({ 440.0f, 0.95f, 9990.0 });

    // The first pass calls setTunerOpen(true) on a tuner that is already open, which must reset
    // the display too; the second pass fills it again and closes.
    for (const bool open : { true, false })
    {
        SCOPED_TRACE (open ? "opened again" : "closed");
        editor->setTunerOpen (true);
        editor->timerCallback();
        // Proves the display holds something to reset; otherwise the checks below could pass on a
        // display that was never filled. With the A4 reference at its default of 440 Hz, a 440 Hz
        // reading is MIDI note 69.
        ASSERT_EQ (tunerPanel().getDisplay().lastNote, 69);
        ASSERT_TRUE (tunerPanel().getDisplay().tracking);

        editor->setTunerOpen (open);
        const auto& display = tunerPanel().getDisplay();
        // -1 stands for no note, since 0 is a valid MIDI note number.
        EXPECT_EQ (display.lastNote, -1);
        EXPECT_EQ (display.cents, 0.0);
        EXPECT_EQ (display.strobePhase, 0.0);
        EXPECT_FALSE (display.tracking);
    }
}

TEST_F (EditorTest, SliderTextsCarryOneSuffixEach)
{
    // The value each slider shows at the parameter defaults.
    const std::array<const char*, numSliders> expected { "0.0 dB",  "-50.0 dB",  "70.0 %", "80.0 Hz", "350.0 Hz",
                                                         "10.00 kHz", "0.0 dB", "0.0 dB", "440.0 Hz" };
    // The position in the array is the knob index, so its order must follow the index constants. A
    // knob added without a text here leaves a null entry, which reads as an empty string and
    // fails. A suffix added twice, as in "0.0 dB dB", fails as well.
    for (int i = 0; i < numSliders; ++i)
        EXPECT_EQ (slider (i).getTextFromValue (slider (i).getValue()), juce::String (expected[(size_t) i])) << i;
}

TEST_F (EditorTest, NamingPanelStaysAboveEveryOtherChild)
{
    auto& panel = editor->getPresetPanel();
    // getComponentAt() finds nothing in an invisible component, and an editor without a window
    // around it does not start out visible.
    editor->setVisible (true);
    panel.setVisible (true);
    editor->setTunerOpen (true); // resizing and re-laying out must not bury it
    EXPECT_TRUE (panel.isAlwaysOnTop());
    // JUCE paints children in list order and hit-tests them from the end, so the last child is the
    // frontmost.
    EXPECT_EQ (editor->getChildren().getLast(), &panel);

    // The Mid Freq knob sits under the panel.
    const auto* hit = editor->getComponentAt (590, 250);
    // The point (590, 250) lies inside both the knob (x 535 to 645, y 160 to 335) and the panel (x
    // 285 to 795, y 135 to 380). The hit may also be one of the panel's own children.
    ASSERT_NE (hit, nullptr);
    EXPECT_TRUE (hit == &panel || panel.isParentOf (hit));
}

namespace
{
// Where every control and part of the window sits, in window coordinates. The layout is the same
// in both window states; the tuner panel and its controls are only shown while it is open, and
// the naming panel only on demand.
enum class Shown
{
    always,
    withTunerOpen,
    // Expected to be hidden in both layout tests, as neither opens the naming panel; its bounds
    // are still checked, so it must be laid out while hidden.
    onDemand
};

// One row of the expected layout. The component pointer is not owned and is valid only as long as
// the editor it came from.
struct Placement
{
    const char* what;
    juce::Component* component;
    juce::Rectangle<int> bounds;
    Shown shown;
};

// Builds the table afresh from the given editor. Rows 1 to 5 must stay the five sections, because
// the overlap check picks them by index; new rows belong after them.
std::vector<Placement> windowLayout (VelmoraEditor& e)
{
    const auto knob = [&e] (int index) { return &e.getKnob (index).slider; };
    const auto label = [&e] (int index) { return &e.getKnob (index).label; };
    auto& bar = e.getPresetBar();
    auto& gate = e.getGateSection();
    auto& eq = e.getEqSection();
    auto& tile = e.getTunerTile();
    auto& panel = e.getTunerPanel();
    auto& dialog = e.getPresetPanel();

    return {
        // The parts: each section covers its panel and the panel's shadow.
        { "preset strip", &bar, { 600, 20, 450, 65 }, Shown::always },
        { "INPUT section", &e.getInputSection(), { 18, 96, 134, 325 }, Shown::always },
        { "NOISE GATE section", &gate, { 158, 96, 239, 325 }, Shown::always },
        { "DI EQ section", &eq, { 403, 96, 374, 325 }, Shown::always },
        { "TUNER section", &tile, { 783, 96, 139, 325 }, Shown::always },
        { "OUTPUT section", &e.getOutputSection(), { 928, 96, 134, 325 }, Shown::always },
        { "input meter", &e.getInputSection().meter, { 25, 150, 120, 111 }, Shown::always },
        { "output meter", &e.getOutputSection().meter, { 935, 150, 120, 111 }, Shown::always },
        { "tuner panel", &panel, { 18, 455, 1044, 365 }, Shown::withTunerOpen },
        { "naming panel", &dialog, { 285, 135, 510, 245 }, Shown::onDemand },

        { "preset box", &bar.presetBox, { 600, 20, 210, 32 }, Shown::always },
        { "Save", &bar.saveButton, { 820, 20, 65, 32 }, Shown::always },
        { "Save As", &bar.saveAsButton, { 892, 20, 83, 32 }, Shown::always },
        { "Reset", &bar.resetButton, { 985, 20, 65, 32 }, Shown::always },
        { "Rename", &bar.renameButton, { 820, 58, 65, 27 }, Shown::always },
        { "Delete", &bar.deleteButton, { 892, 58, 83, 27 }, Shown::always },
        { "Input Trim", knob (inputTrim), { 25, 255, 120, 132 }, Shown::always },
        { "Input Trim label", label (inputTrim), { 25, 389, 120, 21 }, Shown::always },
        { "Threshold", knob (threshold), { 170, 160, 106, 175 }, Shown::always },
        { "Threshold label", label (threshold), { 170, 283, 106, 25 }, Shown::always },
        { "Speed", knob (speed), { 281, 160, 106, 175 }, Shown::always },
        { "Speed label", label (speed), { 281, 283, 106, 25 }, Shown::always },
        { "Low Cut", knob (lowCut), { 415, 160, 110, 175 }, Shown::always },
        { "Low Cut label", label (lowCut), { 415, 283, 110, 25 }, Shown::always },
        { "Mid Freq", knob (midFreq), { 535, 160, 110, 175 }, Shown::always },
        { "Mid Freq label", label (midFreq), { 535, 283, 110, 25 }, Shown::always },
        { "High Cut", knob (highCut), { 655, 160, 110, 175 }, Shown::always },
        { "High Cut label", label (highCut), { 655, 283, 110, 25 }, Shown::always },
        { "Output Level", knob (outputLevel), { 935, 255, 120, 132 }, Shown::always },
        { "Output Level label", label (outputLevel), { 935, 389, 120, 21 }, Shown::always },
        { "Mid Gain", knob (midGain), { 535, 358, 110, 45 }, Shown::always },
        { "Mid Gain label", label (midGain), { 535, 337, 110, 20 }, Shown::always },
        { "gate switch", &gate.gateSwitch, { 337, 109, 48, 28 }, Shown::always },
        { "EQ switch", &eq.eqSwitch, { 716, 109, 48, 28 }, Shown::always },
        { "gate mode", &gate.gateModeButton, { 208, 367, 139, 29 }, Shown::always },
        { "low slope", &eq.lowSlopeButton, { 419, 358, 102, 32 }, Shown::always },
        { "high slope", &eq.highSlopeButton, { 659, 358, 102, 32 }, Shown::always },
        { "Open tuner", &tile.tunerOpenButton, { 795, 193, 115, 45 }, Shown::always },
        { "TUNER section mute", &tile.tileMuteSwitch, { 828, 350, 48, 28 }, Shown::always },
        { "Close", &panel.tunerCloseButton, { 958, 465, 80, 28 }, Shown::withTunerOpen },
        { "tuner panel mute", &panel.muteSwitch, { 594, 780, 282, 30 }, Shown::withTunerOpen },
        { "Strobe", &panel.strobeButton, { 882, 780, 76, 30 }, Shown::withTunerOpen },
        { "Needle", &panel.needleButton, { 960, 780, 76, 30 }, Shown::withTunerOpen },
        { "A4 REFERENCE label", label (reference), { 45, 778, 116, 30 }, Shown::withTunerOpen },
        { "A4 reference", knob (reference), { 165, 782, 190, 26 }, Shown::withTunerOpen },
        { "dialog title", &dialog.dialogTitle, { 303, 147, 474, 30 }, Shown::onDemand },
        { "dialog message", &dialog.dialogMessage, { 303, 183, 474, 65 }, Shown::onDemand },
        { "name field", &dialog.nameEditor, { 305, 257, 470, 32 }, Shown::onDemand },
        { "OK", &dialog.okButton, { 571, 324, 95, 32 }, Shown::onDemand },
        { "Cancel", &dialog.cancelButton, { 676, 324, 95, 32 }, Shown::onDemand },
    };
}

// Checks every row for place and visibility, then looks for children and controls that have no
// row, so a new control fails here until it is added to the table.
void expectWindowLayout (VelmoraEditor& e, bool tunerOpen)
{
    EXPECT_EQ (e.getLocalBounds().toString(), juce::Rectangle<int> (0, 0, 1080, tunerOpen ? 820 : 480).toString());

    const auto layout = windowLayout (e);
    for (const auto& p : layout)
    {
        SCOPED_TRACE (p.what);
        // The component's bounds are relative to its parent, so they are converted to window
        // coordinates first. Comparing strings makes a failure print both rectangles.
        EXPECT_EQ (boundsIn (e, *p.component).toString(), p.bounds.toString()); // "x y width height"
        EXPECT_EQ (isShownIn (*p.component, e), p.shown == Shown::always || (p.shown == Shown::withTunerOpen && tunerOpen));
    }

    // Nothing of the window's own is left out of the table.
    const auto listed = [&layout] (juce::Component* c)
    { return std::any_of (layout.begin(), layout.end(), [c] (const Placement& p) { return p.component == c; }); };
    // Covers direct children only; controls nested inside the sections and panels are reached by
    // the next loop.
    for (auto* child : e.getChildren())
    {
        // The tooltip window is placed beside the control it explains, the focus ring around the
        // control with the keyboard focus.
        if (dynamic_cast<juce::TooltipWindow*> (child) == nullptr && dynamic_cast<FocusRing*> (child) == nullptr)
        {
            EXPECT_TRUE (listed (child)) << child->getName();
        }
    }
    // Hidden controls are found too, so those of the tuner panel and the naming panel need rows
    // even while closed.
    for (auto* control : controlsOf (e))
    {
        if (dynamic_cast<juce::TooltipWindow*> (control) == nullptr)
        {
            EXPECT_TRUE (listed (control)) << control->getName();
        }
    }

    // The sections tile the chain row without overlapping, so each repaints alone.
    for (size_t i = 1; i <= 5; ++i)
        for (size_t j = i + 1; j <= 5; ++j)
            EXPECT_FALSE (layout[i].bounds.intersects (layout[j].bounds)) << layout[i].what << " / " << layout[j].what;
}
} // namespace

TEST_F (EditorTest, LayoutWithTheTunerClosed)
{
    expectWindowLayout (*editor, false);

    // And the same after a visit to the open state.
    editor->setTunerOpen (true);
    // Closing must bring back the exact closed layout, not just the height.
    editor->setTunerOpen (false);
    expectWindowLayout (*editor, false);
}

TEST_F (EditorTest, LayoutWithTheTunerOpen)
{
    editor->setTunerOpen (true);
    expectWindowLayout (*editor, true);
}

TEST (ScreenPlacement, AWindowPastTheScreenMovesBackOntoItAtItsOwnSize)
{
    // A 1920 x 1200 screen less a 40-px task bar.
    const juce::Rectangle<int> screen (0, 0, 1920, 1160);
    // Each case pairs the starting bounds with the expected top left corner. In the second, the
    // bottom is at 600 + 820 = 1420, 260 past 1160, so y becomes 340. In the third, the right edge
    // is at 2580, 660 past 1920, so x becomes 840. In the last, moving up by the full overhang of
    // 440 would give y = -140, so it stops at 0.
    const std::vector<std::pair<juce::Rectangle<int>, juce::Point<int>>> cases {
        { { 400, 300, 1080, 820 }, { 400, 300 } },  // fits: stays where it is
        { { 400, 600, 1080, 820 }, { 400, 340 } },  // the open tuner hangs below: up by the overhang
        { { 1500, 100, 1080, 480 }, { 840, 100 } }, // past the right edge
        { { -50, -20, 1080, 480 }, { 0, 0 } },      // past the top left corner
        { { 400, 300, 1080, 1300 }, { 400, 0 } },   // taller than the screen: its top stays on it
    };
    for (const auto& [bounds, expected] : cases)
    {
        SCOPED_TRACE (bounds.toString());
        // A plain component that is never put on the desktop, so no window system can adjust the
        // bounds it is given.
        juce::Component window;
        window.setBounds (bounds);
        velmora::keepOnScreen (window, screen);
        EXPECT_EQ (window.getPosition(), expected);
        // Only the position may change, even for the window that is taller than the screen.
        EXPECT_EQ (window.getBounds().getWidth(), bounds.getWidth());
        EXPECT_EQ (window.getBounds().getHeight(), bounds.getHeight());
    }
}
