// Compiles only where JUCE's modules are on the include path.
#include <juce_core/juce_core.h>

int layerProbe() { return juce::String ("probe").length(); }
