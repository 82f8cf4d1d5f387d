#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// The bundle the hosting tests load: the one this build made, or an installed one named by the
// environment variable VELMORA_VST3_BUNDLE (the installer's check hosts the bundle it installed).
namespace velmora::hosttest
{
inline juce::String vst3Bundle()
{
    if (const char* installed = std::getenv ("VELMORA_VST3_BUNDLE"); installed != nullptr && *installed != 0)
        return installed;
    return VELMORA_VST3_BUNDLE;
}

// What a host hands to JUCE's VST3 hosting: the bundle folder, or on Windows the module inside it
// (JUCE 7 opens only the module file there; a host's scan of the VST3 folders finds that file).
inline juce::String vst3PluginFile()
{
#if JUCE_WINDOWS
    return vst3Bundle() + "\\Contents\\x86_64-win\\Velmora.vst3";
#else
    return vst3Bundle();
#endif
}
} // namespace velmora::hosttest
