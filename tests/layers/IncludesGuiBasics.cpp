// Compiles only where juce_gui_basics is linked.
#include <juce_gui_basics/juce_gui_basics.h>

int layerProbe() { return juce::Component().getWidth(); }
