#pragma once

// The few places where JUCE 7 (Debian's package) and JUCE 8 differ, kept in one header.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_graphics/juce_graphics.h>

namespace velmora::compat
{
inline juce::Font makeFont (float height, int styleFlags = juce::Font::plain)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (height, styleFlags));
#else
    return juce::Font (height, styleFlags);
#endif
}

// A plain font with extra spacing between the letters (the factor is a fraction of the height).
inline juce::Font makeKernedFont (float height, float extraKerning, int styleFlags = juce::Font::plain)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (height, styleFlags).withKerningFactor (extraKerning));
#else
    return makeFont (height, styleFlags).withExtraKerningFactor (extraKerning);
#endif
}

// Registers every plug-in format this build of JUCE can host.
inline void addDefaultFormats (juce::AudioPluginFormatManager& manager)
{
#if JUCE_MAJOR_VERSION > 8 || (JUCE_MAJOR_VERSION == 8 && (JUCE_MINOR_VERSION > 0 || JUCE_BUILDNUMBER >= 11))
    juce::addDefaultFormatsToManager (manager);
#else
    manager.addDefaultFormats();
#endif
}
} // namespace velmora::compat
