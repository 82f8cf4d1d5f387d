// What the GUI-free core may use: the base modules and the core's own headers.
#include "presets/ParameterState.h"
#include "processor/AudioPath.h"
#include "tuner/TunerDisplay.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

int layerProbe() { return juce::Colours::black.getAlpha(); }
