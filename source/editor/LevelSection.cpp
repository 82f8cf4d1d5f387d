#include "LevelSection.h"

#include "ControlTable.h"
#include "LookPrimitives.h"
#include "Palette.h"
#include "processor/VelmoraProcessor.h"

namespace
{
int leftOf (LevelSection::Side side) { return side == LevelSection::Side::input ? 20 : 930; }
} // namespace

LevelSection::LevelSection (WindowCanvas& c, VelmoraProcessor& processor, Side s)
    : ChainSection (c, { leftOf (s), 96, 130, 319 }),
      meter (c, { leftOf (s) + 11, 151, 106, 93 }),
      knob (processor, s == Side::input ? velmora::controls::inputTrim : velmora::controls::outputLevel),
      side (s),
      audioProcessor (processor)
{
    // The knob's top overlaps the readout under the meter and is drawn over it.
    addAndMakeVisible (meter);
    addAndMakeVisible (knob.slider);
    addAndMakeVisible (knob.label);
}

void LevelSection::refresh()
{
    // Taking the peak restarts the audio thread's max-hold without losing a peak stored in between.
    meter.refresh (side == Side::input ? audioProcessor.takeInputPeak() : audioProcessor.takeOutputPeak());
}

void LevelSection::resized()
{
    const int x = leftOf (side) + 5;
    placeInWindow (meter, meter.getWindowBounds());
    placeInWindow (knob.slider, { x, 255, 120, 132 });
    placeInWindow (knob.label, { x, 389, 120, 21 });
}

void LevelSection::paintBackdrop (juce::Graphics& g)
{
    paintPanel (g, true);
    velmora::drawText (g, side == Side::input ? "INPUT" : "OUTPUT", { leftOf (side), 108, 130, 29 }, 16.0f,
                       velmora::palette::text, juce::Justification::centred, true);
}
