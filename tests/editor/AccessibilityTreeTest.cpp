// What a screen reader finds in the window: every control with its title, role and value, in the
// order it reads them, the actions it can take, and the readouts it can query.

#include "HeadlessDesktop.h"

#include <vector>

namespace
{
using Role = juce::AccessibilityRole;

// One line of the flattened tree. The depth alone keeps the nesting, so two lists can be compared
// row by row.
struct Node
{
    int depth;
    juce::String title;
    Role role;
    juce::String value; // "-" for none
};

// Flattens the tree depth first, a parent before its children, with siblings in the order
// getChildren gives them. That makes the position in the vector the reading order. A disabled
// child is left out together with everything below it; the handler passed in is itself listed
// without that check.
std::vector<Node> walk (juce::AccessibilityHandler& handler, int depth = 0)
{
    std::vector<Node> nodes;
    auto* value = handler.getValueInterface();
    // The dash keeps a control without a value interface apart from one whose value is an empty
    // string.
    nodes.push_back ({ depth, handler.getTitle(), handler.getRole(), value != nullptr ? value->getCurrentValueAsString() : "-" });
    // What the reader can use: JUCE 8 also lists disabled controls (as unavailable), JUCE 7 not.
    for (auto* child : handler.getChildren())
        if (child->getComponent().isEnabled())
            for (auto& n : walk (*child, depth + 1))
                nodes.push_back (n);
    return nodes;
}

// Returns the first match in depth-first order, so a parent wins over a descendant with the same
// title. Unlike walk it also looks at disabled controls. Null means that nothing in the tree has
// the title.
juce::AccessibilityHandler* findTitled (juce::AccessibilityHandler& root, const juce::String& title)
{
    if (root.getTitle() == title)
        return &root;
    for (auto* child : root.getChildren())
        if (auto* found = findTitled (*child, title))
            return found;
    return nullptr;
}

// Renders the rows as an indented outline for a failure message, two spaces per level. The role is
// printed as its enum number.
juce::String describe (const std::vector<Node>& nodes)
{
    juce::String text;
    for (const auto& n : nodes)
        text << juce::String::repeatedString ("  ", n.depth) << n.title << " (" << (int) n.role << ") " << n.value << "\n";
    return text;
}

// Compares row by row. Both lists are indexed by the same counter, so the sizes have to match
// first; on a mismatch the assertion prints the whole actual tree and leaves this helper, but the
// calling test goes on.
void expectTree (const std::vector<Node>& actual, const std::vector<Node>& expected)
{
    ASSERT_EQ (actual.size(), expected.size()) << describe (actual);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (expected[i].title);
        EXPECT_EQ (actual[i].depth, expected[i].depth);
        EXPECT_EQ (actual[i].title, expected[i].title);
        EXPECT_EQ (actual[i].role, expected[i].role);
        EXPECT_EQ (actual[i].value, expected[i].value);
    }
}
} // namespace

class AccessibilityTreeTest : public EditorOnDesktopTest
{
protected:
    // JUCE gives a component a handler only while it belongs to a window on the desktop, so the
    // dereference depends on the editor having been placed on one.
    juce::AccessibilityHandler& root() { return *editor->getAccessibilityHandler(); }

    // A missing title is recorded as a failure and the root is returned in its place, so the
    // caller still gets a valid reference and the test runs on to its end. Checks made on that
    // reference then describe the root, so read the "no control titled" message first.
    juce::AccessibilityHandler& titled (const juce::String& title)
    {
        auto* found = findTitled (root(), title);
        if (found == nullptr)
            ADD_FAILURE() << "no control titled " << title;
        return found != nullptr ? *found : root();
    }
};

TEST_F (AccessibilityTreeTest, EveryControlHasItsTitleRoleAndValueInReadingOrder)
{
    // These values differ from what the controls would otherwise show, so the rows below prove
    // that the tree follows the parameters. The slopes count from 0 as 6, 12, 24, 36 and 48
    // dB/oct, so 2 must read "24 dB/oct", and gate mode 0 must read "Smooth".
    setPlain ("threshold", -48.0f);
    setPlain ("lowHz", 120.0f);
    setPlain ("highSlope", 2.0f);
    setPlain ("gateMode", 0.0f);
    // The EQ is bypassed here, yet its knobs and slopes are expected in the list. Since walk drops
    // disabled controls, this also checks that a bypassed section stays operable.
    setPlain ("eqOn", 0.0f);
    // Runs the timer's work directly, so the tree read next does not depend on a timer firing
    // during the test.
    editor->timerCallback();

    // Rename and Delete are disabled without a current preset file, and so are not offered.
    expectTree (walk (root()), {
                                   { 0, "Velmora", Role::unspecified, "-" },
                                   { 1, "Presets", Role::group, "-" },
                                   { 2, "Preset", Role::comboBox, "none" },
                                   { 2, "Save preset", Role::button, "-" },
                                   { 2, "Save preset as", Role::button, "-" },
                                   { 2, "Reset to defaults", Role::button, "-" },
                                   { 1, "Input", Role::group, "-" },
                                   { 2, "Input peak", Role::staticText, "no signal" },
                                   { 2, "Input Trim", Role::slider, "0.0 dB" },
                                   { 1, "Noise gate", Role::group, "-" },
                                   { 2, "Gate Enabled", Role::toggleButton, "On" },
                                   { 2, "Gate Threshold", Role::slider, "-48.0 dB" },
                                   { 2, "Gate Speed", Role::slider, "70.0 %" },
                                   { 2, "Gate Mode", Role::comboBox, "Smooth" },
                                   { 2, "Gain reduction", Role::staticText, "0.0 dB" },
                                   { 1, "DI EQ", Role::group, "-" },
                                   { 2, "EQ Enabled", Role::toggleButton, "Off" },
                                   { 2, "Low Cut Frequency", Role::slider, "120.0 Hz" },
                                   { 2, "Low Cut Slope", Role::comboBox, "12 dB/oct" },
                                   { 2, "Mid Frequency", Role::slider, "350.0 Hz" },
                                   { 2, "Mid Gain", Role::slider, "0.0 dB" },
                                   { 2, "High Cut Frequency", Role::slider, "10.00 kHz" },
                                   { 2, "High Cut Slope", Role::comboBox, "24 dB/oct" },
                                   { 1, "Tuner", Role::group, "-" },
                                   { 2, "Open tuner", Role::button, "-" },
                                   { 2, "Mute Output While Tuning", Role::toggleButton, "On" },
                                   { 1, "Output", Role::group, "-" },
                                   { 2, "Output peak", Role::staticText, "no signal" },
                                   { 2, "Output Level", Role::slider, "0.0 dB" },
                               });
}

TEST_F (AccessibilityTreeTest, TheOpenTunerPanelIsAGroupAfterTheChain)
{
    setPlain ("reference", 432.0f);
    editor->setTunerOpen (true);
    editor->timerCallback();

    const auto nodes = walk (root());
    // The panel is located by title, and the rows from there to the end are compared on their own.
    // Depths still count from the editor, so the panel is expected at 1 and its controls at 2.
    const auto panel = std::find_if (nodes.begin(), nodes.end(), [] (const Node& n) { return n.title == "Chromatic tuner"; });
    // Without the panel the range below would be empty, so the test stops here.
    ASSERT_NE (panel, nodes.end());
    // Seven rows are the panel itself and its six controls. A control read after the panel would
    // raise the count.
    EXPECT_EQ (nodes.end() - panel, 7) << "the tuner panel comes last";
    expectTree ({ panel, nodes.end() }, {
                                            { 1, "Chromatic tuner", Role::group, "-" },
                                            { 2, "Tuner reading", Role::staticText, "no note" },
                                            { 2, "Tuner A4 Reference", Role::slider, "432.0 Hz" },
                                            { 2, "Mute Output While Tuning", Role::toggleButton, "On" },
                                            { 2, "Strobe display", Role::radioButton, "On" },
                                            { 2, "Needle display", Role::radioButton, "Off" },
                                            { 2, "Close tuner", Role::button, "-" },
                                        });
}

TEST_F (AccessibilityTreeTest, ControlsOfferTheirActionsRangesAndHelp)
{
    // Knobs: a settable range; their tooltip is their help.
    auto& speed = titled ("Gate Speed");
    // Stops the test on null, because the following lines dereference the interface.
    ASSERT_NE (speed.getValueInterface(), nullptr);
    EXPECT_FALSE (speed.getValueInterface()->isReadOnly());
    EXPECT_EQ (speed.getValueInterface()->getRange().getMinimumValue(), 0.0);
    EXPECT_EQ (speed.getValueInterface()->getRange().getMaximumValue(), 100.0);
    EXPECT_TRUE (speed.getHelp().startsWith ("Clockwise = faster"));
    // Compared with the slider's own tooltip, so rewording the tooltip does not break this check.
    EXPECT_EQ (titled ("Mid Frequency").getHelp(), editor->getKnob (velmora::controls::midFreq).slider.getTooltip());

    // Switches: on / off, which they toggle; checkable for the reader.
    auto& gateOn = titled ("Gate Enabled");
    EXPECT_TRUE (gateOn.getActions().contains (juce::AccessibilityActionType::toggle));
    EXPECT_TRUE (gateOn.getCurrentState().isCheckable());
    EXPECT_TRUE (gateOn.getCurrentState().isChecked());
    EXPECT_EQ (gateOn.getHelp(), "Enable or bypass the noise gate.");

    // Choices: pressing steps on; the value can be set by its text.
    auto& slope = titled ("Low Cut Slope");
    // invoke returns false when the action is not offered, so this checks both that press exists
    // and that it runs. The slope starts at 1, 12 dB/oct, and one press takes it to 2.
    EXPECT_TRUE (slope.getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (plain ("lowSlope"), 2.0f);
    // Setting by text jumps straight to the named choice, from 2 to 4, without passing through the
    // ones between.
    slope.getValueInterface()->setValueAsString ("48 dB/oct");
    EXPECT_EQ (plain ("lowSlope"), 4.0f);
    EXPECT_EQ (slope.getValueInterface()->getCurrentValueAsString(), "48 dB/oct");

    // Readouts: read only, and no actions.
    auto& peak = titled ("Input peak");
    EXPECT_TRUE (peak.getValueInterface()->isReadOnly());
    EXPECT_FALSE (peak.getActions().contains (juce::AccessibilityActionType::press));
}

TEST_F (AccessibilityTreeTest, MetersAndGainReductionReadTheirLevelWhenAsked)
{
    editor->getInputSection().meter.show (-12.5f);
    // -0.04 rounds to zero at one decimal but keeps its sign, hence "-0.0 dB" below.
    editor->getOutputSection().meter.show (-0.04f);
    // The third argument is the gain reduction that the readout reports. No timer callback runs
    // between here and the checks, so the values must be current at the moment they are asked for.
    processor.publishMeters (0.0f, 0.0f, 6.0f);
    EXPECT_EQ (titled ("Input peak").getValueInterface()->getCurrentValueAsString(), "-12.5 dB");
    EXPECT_EQ (titled ("Output peak").getValueInterface()->getCurrentValueAsString(), "-0.0 dB");
    EXPECT_EQ (titled ("Gain reduction").getValueInterface()->getCurrentValueAsString(), "6.0 dB");

    // With the gate off the readout must say "off", although the 6 dB published above has not been
    // replaced.
    setPlain ("gateOn", 0.0f);
    EXPECT_EQ (titled ("Gain reduction").getValueInterface()->getCurrentValueAsString(), "off");

    // At silence the readout under the meter says what the reader says.
    editor->getInputSection().meter.show (-100.0f);
    EXPECT_EQ (titled ("Input peak").getValueInterface()->getCurrentValueAsString(), "no signal");
    EXPECT_EQ (editor->getInputSection().meter.getReadoutText(), "no signal");
    // The meter's visible text carries the unit dBFS, while the value given to the reader for the
    // same level ends in dB. The output meter also keeps its level when the input falls silent.
    EXPECT_EQ (editor->getOutputSection().meter.getReadoutText(), "-0.0 dBFS");
}

TEST_F (AccessibilityTreeTest, TheNamingPanelIsADialogWithItsMessage)
{
    auto& dialog = editor->getPresetPanel();
    // Cleared before show, so no announce callback is set while the dialog opens.
    dialog.announce = nullptr;
    // With false as the third argument the expected tree has two labels and two buttons, and no
    // field to type in.
    dialog.show ("Delete preset?", "Permanently delete \"Clean\"? Your current controls will be kept.", false, [] {}, {});

    // Only the dialog is offered while it is shown.
    const auto nodes = walk (root());
    expectTree (nodes, {
                           { 0, "Velmora", Role::unspecified, "-" },
                           { 1, "Delete preset?", Role::dialogWindow, "-" },
                           { 2, "Delete preset?", Role::label, "Delete preset?" },
                           { 2, "Permanently delete \"Clean\"? Your current controls will be kept.", Role::label,
                             "Permanently delete \"Clean\"? Your current controls will be kept." },
                           { 2, "OK", Role::button, "-" },
                           { 2, "Cancel", Role::button, "-" },
                       });
    // The dialog and its heading label share this title. The search meets the dialog first,
    // because a parent comes before its children, so this reads the dialog's description.
    EXPECT_EQ (titled ("Delete preset?").getDescription(), "Permanently delete \"Clean\"? Your current controls will be kept.");
}
