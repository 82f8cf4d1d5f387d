#include "EditorAccessibility.h"

#include "MeterBallistics.h"
#include "VelmoraEditor.h"
#include "processor/VelmoraProcessor.h"

using namespace velmora;

namespace
{
juce::String peakText (float levelDb)
{
    // The meter's floor means nothing came through; the readout under the meter says the same.
    return levelDb <= meter::silenceDb ? juce::String (meter::noSignalText) : juce::String (levelDb, 1) + " dB";
}

// Orders the components for Tab and for a screen reader's navigation, as listed.
void order (std::initializer_list<juce::Component*> components)
{
    int position = 1;
    for (auto* c : components)
        c->setExplicitFocusOrder (position++);
}

// A part of the window that a screen reader presents as a named group of controls.
void group (juce::Component& part, const juce::String& title)
{
    part.setTitle (title);
    part.setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
}
} // namespace

EditorAccessibility::EditorAccessibility (VelmoraEditor& e, VelmoraProcessor& p)
    : inputPeak ("Input peak", [&e] { return peakText (e.getInputSection().meter.getShownDb()); }),
      gainReduction ("Gain reduction",
                     [&p]
                     {
                         if (p.getRawValue (Param::gateOn) <= 0.5f)
                             return juce::String ("off");
                         return juce::String (p.getGainReductionDb(), 1) + " dB";
                     }),
      outputPeak ("Output peak", [&e] { return peakText (e.getOutputSection().meter.getShownDb()); }),
      tunerReading ("Tuner reading", [&e] { return speech::readingText (e.getTunerPanel().getDisplay()); }),
      focusRing (e),
      focusKeeper (e),
      editor (e),
      processor (p)
{
    editor.getInputSection().addAndMakeVisible (inputPeak);
    editor.getGateSection().addAndMakeVisible (gainReduction);
    editor.getOutputSection().addAndMakeVisible (outputPeak);
    editor.getTunerPanel().addAndMakeVisible (tunerReading);
    editor.addChildComponent (focusRing);

    // A screen reader finds the parts inside the window. (Not a keyboard focus container: the
    // host's window, which gives the focus to the first control when it is activated, must see
    // the controls inside.)
    editor.setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
    editor.setTitle ("Velmora");

    describeControls();
    orderControls();
}

void EditorAccessibility::describeControls()
{
    auto& bar = editor.getPresetBar();
    group (bar, "Presets");
    bar.presetBox.setTitle ("Preset");
    bar.saveButton.setTitle ("Save preset");
    bar.saveAsButton.setTitle ("Save preset as");
    bar.resetButton.setTitle ("Reset to defaults");
    bar.renameButton.setTitle ("Rename preset");
    bar.deleteButton.setTitle ("Delete preset");

    group (editor.getInputSection(), "Input");
    group (editor.getGateSection(), "Noise gate");
    group (editor.getEqSection(), "DI EQ");
    group (editor.getTunerTile(), "Tuner");
    group (editor.getOutputSection(), "Output");
    group (editor.getTunerPanel(), "Chromatic tuner");

    // The meters are read through the readouts over them.
    editor.getInputSection().meter.setAccessible (false);
    editor.getOutputSection().meter.setAccessible (false);

    auto& gate = editor.getGateSection();
    gate.gateSwitch.setTitle (definitionOf (Param::gateOn).name);
    auto& eq = editor.getEqSection();
    eq.eqSwitch.setTitle (definitionOf (Param::eqOn).name);

    auto& tile = editor.getTunerTile();
    tile.tileMuteSwitch.setTitle (definitionOf (Param::tunerMute).name);
    // The open button's title is its text, "Open tuner" or "Close tuner".

    auto& panel = editor.getTunerPanel();
    panel.muteSwitch.setTitle (definitionOf (Param::tunerMute).name);
    panel.tunerCloseButton.setTitle ("Close tuner");

    // Strobe and Needle are one choice, the tuner's display: a pair of radio buttons.
    constexpr int displayGroup = 1;
    panel.strobeButton.setTitle ("Strobe display");
    panel.needleButton.setTitle ("Needle display");
    for (auto* b : { &panel.strobeButton, &panel.needleButton })
    {
        b->setRadioGroupId (displayGroup, juce::dontSendNotification);
        b->setDescription (definitionOf (Param::tunerMode).name);
    }

    auto& dialog = editor.getPresetPanel();
    dialog.nameEditor.setTitle ("Preset name");
}

void EditorAccessibility::orderControls()
{
    auto& bar = editor.getPresetBar();
    auto& in = editor.getInputSection();
    auto& gate = editor.getGateSection();
    auto& eq = editor.getEqSection();
    auto& tile = editor.getTunerTile();
    auto& out = editor.getOutputSection();
    auto& panel = editor.getTunerPanel();
    auto& dialog = editor.getPresetPanel();

    order ({ &bar, &in, &gate, &eq, &tile, &out, &panel, &dialog });

    order ({ &bar.presetBox, &bar.saveButton, &bar.saveAsButton, &bar.resetButton, &bar.renameButton, &bar.deleteButton });
    order ({ &inputPeak, &in.knob.slider });
    order ({ &gate.gateSwitch, &gate.threshold.slider, &gate.speed.slider, &gate.gateModeButton, &gainReduction });
    // Each band's controls together: its frequency, then its slope or gain.
    order ({ &eq.eqSwitch, &eq.lowCut.slider, &eq.lowSlopeButton, &eq.midFreq.slider, &eq.midGain.slider,
             &eq.highCut.slider, &eq.highSlopeButton });
    order ({ &tile.tunerOpenButton, &tile.tileMuteSwitch });
    order ({ &outputPeak, &out.knob.slider });
    order ({ &tunerReading, &panel.reference.slider, &panel.muteSwitch, &panel.strobeButton, &panel.needleButton,
             &panel.tunerCloseButton });
    order ({ &dialog.dialogTitle, &dialog.dialogMessage, &dialog.nameEditor, &dialog.okButton, &dialog.cancelButton });
}

void EditorAccessibility::placeReadouts()
{
    const auto place = [this] (juce::Component& readout, juce::Rectangle<int> windowArea)
    { readout.setBounds (readout.getParentComponent()->getLocalArea (&editor, windowArea)); };

    // Over the meters and their readouts, and over the gain reduction and the note and cents.
    inputPeak.setBounds (editor.getInputSection().meter.getBounds());
    outputPeak.setBounds (editor.getOutputSection().meter.getBounds());
    place (gainReduction, { 181, 340, 189, 20 });
    place (tunerReading, { 438, 504, 202, 76 });
}

void EditorAccessibility::refresh()
{
    if (! editor.isTunerOpen())
        return;

    if (auto text = tunerAnnouncer.update (editor.getTunerPanel().getDisplay(), processor.getTunerWorker().now()))
        if (announce != nullptr)
            announce (*text);
}

void EditorAccessibility::tunerOpenChanged (bool open, bool focusWasInPanel)
{
    tunerAnnouncer.reset();

    // Closing the panel from inside it leaves the keyboard on the button that opens it again.
    if (! open && focusWasInPanel)
    {
        auto& button = editor.getTunerTile().tunerOpenButton;
        if (button.isShowing())
            button.grabKeyboardFocus();
    }
}

bool EditorAccessibility::keyPressed (const juce::KeyPress& key)
{
    // Left to the window's peer, which moves the focus on.
    if (key.getKeyCode() == juce::KeyPress::tabKey)
    {
        focusRing.tabPressed();
        return false;
    }

    if (key == juce::KeyPress::escapeKey)
    {
        auto& dialog = editor.getPresetPanel();
        if (dialog.isVisible())
        {
            dialog.hide();
            return true;
        }
        if (editor.isTunerOpen())
        {
            editor.setTunerOpen (false);
            return true;
        }
        return false;
    }

    // Ctrl+Z (Cmd+Z on a Mac) takes back a Reset made by mistake. Other edits are left to the
    // host's own undo, which records them as the host's automation gestures.
    if (key == juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0))
        return editor.getPresetBar().undoReset();

    // Return presses a button by itself; Space comes here unused.
    if (key == juce::KeyPress::spaceKey && ! key.getModifiers().isAnyModifierKeyDown())
    {
        auto* button = dynamic_cast<juce::Button*> (juce::Component::getCurrentlyFocusedComponent());
        if (button != nullptr && editor.isParentOf (button) && button->isEnabled())
        {
            button->triggerClick();
            return true;
        }
    }
    return false;
}
