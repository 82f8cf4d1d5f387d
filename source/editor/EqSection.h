#pragma once

#include "ChainSection.h"
#include "ChoiceButton.h"
#include "Knob.h"

// The DI EQ section: low cut, mid frequency, high cut and mid gain knobs, the power switch and the
// two slope buttons. Nothing of it moves on its own; it is drawn again when switched on or off.
class EqSection : public ChainSection
{
public:
    EqSection (WindowCanvas& canvas, VelmoraProcessor& processor);

    void refresh();

    void paintBackdrop (juce::Graphics& g) override;

    Knob lowCut, midFreq, highCut, midGain;
    juce::ToggleButton eqSwitch { "Enabled" };
    ChoiceButton lowSlopeButton, highSlopeButton;

private:
    void resized() override;

    VelmoraProcessor& processor;
    juce::AudioProcessorValueTreeState::ButtonAttachment switchAttachment;
};
