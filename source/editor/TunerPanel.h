#pragma once

#include "Knob.h"
#include "WindowPart.h"
#include "core/tuner/TunerDisplay.h"

#include <functional>

// The tuner panel under the chain row, shown while the tuner is open: status, note and cents
// readouts, the strobe or needle display, the row of note names, and the A4 reference, mute and
// display mode controls. Its frame is part of the backdrop; on each tick it steps the note model
// and repaints only what the new display changes: the well while the strobe or the needle moves,
// a readout when its text changes, the note row when another note lights.
class TunerPanel : public WindowPart
{
public:
    TunerPanel (WindowCanvas& canvas, VelmoraProcessor& processor);

    // The part's bounds in the window: the panel and its shadow, to the bottom of the open window.
    static juce::Rectangle<int> getWindowBounds() noexcept { return { 18, 455, 1044, 365 }; }

    // Shows or hides the panel; either way the display starts again from READY.
    void setOpen (bool open);

    // One refresh tick: the mode buttons, and while open the note model's step.
    void refresh();

    const TunerDisplay& getDisplay() const noexcept { return display; }

    void paintBackdrop (juce::Graphics& g) override;

    // Run by the Close button.
    std::function<void()> onClose;

    Knob reference;
    juce::ToggleButton muteSwitch { "Mute output while tuning" };
    juce::TextButton tunerCloseButton { "Close" }, strobeButton { "Strobe" }, needleButton { "Needle" };

private:
    // What the panel last showed, to find what a tick changed.
    struct Shown
    {
        juce::String status, note, cents;
        int litClass = -1;
        bool tracking = false;
        bool needle = false;
        double strobePhase = 0.0;
        float needleX = 0.0f;
    };

    void resized() override;
    void paintLive (juce::Graphics& g) override;
    bool needleShown() const noexcept;
    Shown shownNow() const;
    void repaintChanges (const Shown& before, const Shown& after);

    VelmoraProcessor& processor;
    juce::AudioProcessorValueTreeState::ButtonAttachment muteAttachment;
    TunerDisplay display;
    Shown shown;
};
