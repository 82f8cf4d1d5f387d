#pragma once

#include "ControlTable.h"
#include "PresetPanel.h"
#include "VelmoraLook.h"
#include "tuner/TunerDisplay.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class VelmoraProcessor;

// The plug-in window: 1080 x 480, or 1080 x 820 with the tuner panel open. It owns every control,
// attaches them to the parameters, paints the sections and meters, and refreshes itself at 30 Hz.
class VelmoraEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    static constexpr int windowWidth = 1080;
    static constexpr int closedHeight = 480;
    static constexpr int openHeight = 820;

    explicit VelmoraEditor (VelmoraProcessor& processor, juce::File presetFolder = {});
    ~VelmoraEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // Opens or closes the tuner panel, resizing the window; also starts or stops the tuner capture.
    void setTunerOpen (bool open);

    // The tuner panel's note model: one step per refresh tick while the panel is open, and back
    // to the READY state whenever the panel opens or closes.
    void updateTuner();
    void resetTunerDisplay();

    // Brings the preset box and the Rename and Delete buttons up to date with the processor.
    void refreshPresetList (bool force);

    // The in-window preset dialog. The action runs once the user confirms, after the dialog has
    // closed; without an action the dialog is a plain message with only OK.
    void showPresetDialog (const juce::String& title, const juce::String& message, bool withNameField,
                           std::function<void()> action);
    void hidePresetDialog();
    void confirmPresetDialog();

    // What the preset strip's dropdown and buttons do.
    void loadPresetCommand();
    void savePresetCommand (bool saveAs);
    void saveUserPreset (const juce::String& name);
    void writePresetAndRefresh (const juce::File& file);
    void renamePresetCommand();
    void deletePresetCommand();
    void resetPresetCommand();

    // The window's parts, in the order they are built; they are destroyed in reverse, so every
    // attachment goes before the control it is attached to. Public so that the painting, the
    // refresh and the tests can read them.
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    VelmoraProcessor& audioProcessor;
    VelmoraLook look;

    std::array<juce::Slider, velmora::controls::numSliders> sliders;
    std::array<juce::Label, velmora::controls::numSliders> sliderLabels;
    std::vector<std::unique_ptr<SliderAttachment>> sliderAttachments;

    juce::ToggleButton gateSwitch { "Enabled" }, eqSwitch { "Enabled" };
    juce::ToggleButton muteSwitch { "Mute output while tuning" }, tileMuteSwitch { "Mute output while tuning" };
    std::vector<std::unique_ptr<ButtonAttachment>> buttonAttachments;

    juce::TextButton gateModeButton, lowSlopeButton, highSlopeButton;
    juce::TextButton tunerOpenButton { "Open tuner" }, tunerCloseButton { "Close" };
    juce::TextButton saveButton { "Save" }, saveAsButton { "Save As" }, renameButton { "Rename" },
        deleteButton { "Delete" }, resetButton { "Reset" };
    juce::ComboBox presetBox;
    juce::TextButton strobeButton { "Strobe" }, needleButton { "Needle" };

    juce::Array<juce::File> presetFiles;
    juce::String shownPresetName;
    bool shownPresetDirty = false;
    juce::File presetFolder;

    juce::Rectangle<int> gateRect, eqRect;
    int refreshCounter = 0;
    float inputMeterDb = -100.0f, outputMeterDb = -100.0f;
    TunerDisplay tunerDisplay;
    bool tunerOpen = false;

    PresetPanel presetPanel;
    juce::Label dialogTitle, dialogMessage;
    juce::TextEditor nameEditor;
    juce::TextButton okButton { "OK" }, cancelButton { "Cancel" };
    std::function<void()> pendingAction;

    // Shows the controls' tooltips after the mouse rests on them; drawn by the window's look.
    juce::TooltipWindow tooltipWindow { this, tooltipDelayMs };

private:
    static constexpr int tooltipDelayMs = 700;

    void setUpSliders();
    void setUpButtons();
    void setUpPresetControls();
    void connectPresetStrip();
    void updateSectionPower();
    void updateMeters();
    void updateButtonTexts();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoraEditor)
};
