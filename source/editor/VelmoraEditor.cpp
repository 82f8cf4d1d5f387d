#include "VelmoraEditor.h"

#include "presets/PresetLibrary.h"
#include "processor/VelmoraProcessor.h"

VelmoraEditor::VelmoraEditor (VelmoraProcessor& processor, juce::File folder)
    : juce::AudioProcessorEditor (processor),
      audioProcessor (processor),
      presetFolder (folder.getFullPathName().isEmpty() ? velmora::getUserPresetFolder() : std::move (folder))
{
    setLookAndFeel (&look);
    setSize (windowWidth, closedHeight);

    setUpSliders();
    setUpButtons();
    setUpPresetControls();

    setTunerOpen (false);

    // One tick now, so the first frame already shows the badges and section states.
    timerCallback();
    startTimerHz (30);
}

VelmoraEditor::~VelmoraEditor()
{
    stopTimer();
    // Closing the window ends tuning, and with it the tuner's output mute.
    audioProcessor.tunerOpen.store (false);
    setLookAndFeel (nullptr);
}

void VelmoraEditor::setTunerOpen (bool open)
{
    tunerOpen = open;
    audioProcessor.tunerOpen.store (open);
    resetTunerDisplay();

    tunerOpenButton.setButtonText (open ? "Close tuner" : "Open tuner");
    tunerOpenButton.setToggleState (open, juce::dontSendNotification);

    for (auto* c : std::initializer_list<juce::Component*> { &tunerCloseButton, &muteSwitch, &strobeButton, &needleButton,
                                                             &sliders[velmora::controls::reference],
                                                             &sliderLabels[velmora::controls::reference] })
        c->setVisible (open);

    setSize (windowWidth, open ? openHeight : closedHeight);
    resized();
    repaint();
}
