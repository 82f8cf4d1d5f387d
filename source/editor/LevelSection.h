#pragma once

#include "ChainSection.h"
#include "Knob.h"
#include "LevelMeter.h"

#include <atomic>

// The INPUT or the OUTPUT section: its caption, the peak meter of that point of the chain and the
// input trim or output level knob. Only the meter changes while the window is open.
class LevelSection : public ChainSection
{
public:
    enum class Side
    {
        input,
        output
    };

    LevelSection (WindowCanvas& canvas, VelmoraProcessor& processor, Side side);

    // One refresh tick: takes the audio thread's peak, so that its max-hold starts again.
    void refresh();

    void paintBackdrop (juce::Graphics& g) override;

    LevelMeter meter;
    Knob knob;

private:
    void resized() override;

    const Side side;
    VelmoraProcessor& audioProcessor;
};
