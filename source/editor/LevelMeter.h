#pragma once

#include "WindowPart.h"

// A peak meter with its dBFS readout (INPUT or OUTPUT section). Each refresh tick takes the
// audio thread's peak and moves the shown level by the meter's ballistics; the meter repaints its
// segments only when the number of lit segments changes, and its readout only when the text does.
class LevelMeter : public WindowPart
{
public:
    // meterArea: the segments and their scale, in window coordinates; the readout sits under it.
    LevelMeter (WindowCanvas& canvas, juce::Rectangle<int> meterArea);

    // The window bounds the meter and its readout need.
    juce::Rectangle<int> getWindowBounds() const noexcept;

    // One refresh tick with the peak taken from the audio thread (linear).
    void refresh (float peak);

    // Shows a level (dBFS) as it is, without the ballistics.
    void show (float levelDb);
    float getShownDb() const noexcept { return shownDb; }
    juce::String getReadoutText() const;

private:
    void paintLive (juce::Graphics& g) override;

    const juce::Rectangle<int> meterArea, readoutBox;
    float shownDb = -100.0f;
    int drawnSegments = 0;
    juce::String drawnText;
};
