#pragma once

#include "ChainSection.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

class VelmoraProcessor;

// The TUNER section of the chain row: the button that opens and closes the tuner panel, glowing
// while the panel is open, and the mute-while-tuning switch.
class TunerTile : public ChainSection
{
public:
    TunerTile (WindowCanvas& canvas, VelmoraProcessor& processor);

    // The button's text and state, and the glow behind it.
    void showOpen (bool open);

    void paintBackdrop (juce::Graphics& g) override;

    // Run by the button.
    std::function<void()> onToggleTuner;

    juce::ToggleButton tileMuteSwitch { "Mute output while tuning" };
    juce::TextButton tunerOpenButton { "Open tuner" };

private:
    void resized() override;

    juce::AudioProcessorValueTreeState::ButtonAttachment muteAttachment;
    std::optional<bool> shownOpen;
};
