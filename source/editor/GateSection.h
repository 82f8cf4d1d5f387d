#pragma once

#include "ChainSection.h"
#include "ChoiceButton.h"
#include "Knob.h"

// The NOISE GATE section: threshold and speed knobs, the power switch, the Smooth / Tight badge
// and the gain-reduction readout. The whole section is drawn again when the gate is switched on
// or off; otherwise only the readout repaints, when its text changes.
class GateSection : public ChainSection
{
public:
    GateSection (WindowCanvas& canvas, VelmoraProcessor& processor);

    void refresh();

    void paintBackdrop (juce::Graphics& g) override;

    Knob threshold, speed;
    juce::ToggleButton gateSwitch { "Enabled" };
    ChoiceButton gateModeButton;

private:
    void resized() override;
    void paintLive (juce::Graphics& g) override;

    VelmoraProcessor& processor;
    juce::AudioProcessorValueTreeState::ButtonAttachment switchAttachment;
    juce::String shownReadout;
};
