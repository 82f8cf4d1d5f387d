#include "editor/VelmoraEditor.h"
#include "processor/VelmoraProcessor.h"

// The framework's plug-in wrappers create every instance through this function: the processor
// with the editor as its window.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelmoraProcessor ([] (VelmoraProcessor& processor) { return new VelmoraEditor (processor); });
}
