// What the GUI-free core may use: the base modules and the core's own headers.
#include "core/presets/ParameterState.h"
#include "core/audio/AudioPath.h"
#include "core/tuner/TunerDisplay.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

int layerProbe() { return juce::Colours::black.getAlpha(); }
