#pragma once

#include "KnobSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VelmoraProcessor;

// One of the window's nine sliders with its caption, attached to its parameter and styled as its
// row of the control table says. The part that shows it adds the slider and the label as children.
struct Knob
{
    Knob (VelmoraProcessor& processor, int index);

    // A bypassed section's knob keeps working but is drawn dimmed, its caption in grey.
    void setPowered (bool powered);

    KnobSlider slider;
    juce::Label label;

private:
    // Declared after the slider, so it is destroyed first.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE (Knob)
};
