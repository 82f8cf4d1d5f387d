#pragma once

// The few places where JUCE 7 (Debian's package) and JUCE 8 differ, kept in one header.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>
// Only where the plug-in framework is linked: the offline tool builds without it.
#if JUCE_MODULE_AVAILABLE_juce_audio_processors
 #include <juce_audio_processors/juce_audio_processors.h>
#endif

namespace juce
{
// The framework's own step of its message loop, which no header declares (JUCE 8 moved it into
// its detail namespace); true while it found a message to deliver.
#if JUCE_MAJOR_VERSION >= 8
namespace detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
#else
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
#endif
} // namespace juce

namespace velmora::compat
{
// Delivers every message waiting for the message thread (what a click or key posted for later),
// for tests that run without a message loop.
inline void deliverPendingMessages()
{
#if JUCE_MAJOR_VERSION >= 8
    while (juce::detail::dispatchNextMessageOnSystemQueue (true))
    {
    }
#else
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
#endif
}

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

#if JUCE_MODULE_AVAILABLE_juce_audio_processors
// Registers every plug-in format this build of JUCE can host.
inline void addDefaultFormats (juce::AudioPluginFormatManager& manager)
{
#if JUCE_MAJOR_VERSION > 8 || (JUCE_MAJOR_VERSION == 8 && (JUCE_MINOR_VERSION > 0 || JUCE_BUILDNUMBER >= 11))
    juce::addDefaultFormatsToManager (manager);
#else
    manager.addDefaultFormats();
#endif
}
#endif
// Creates a writer that owns the stream, or returns nullptr (the stream is then deleted).
// JUCE 8 deprecates the raw-pointer overload used here in favour of writer options.
inline std::unique_ptr<juce::AudioFormatWriter> createAudioWriter (juce::AudioFormat& format,
                                                                   std::unique_ptr<juce::OutputStream> stream,
                                                                   double sampleRate, int numChannels, int bitsPerSample,
                                                                   const juce::StringPairArray& metadata)
{
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    JUCE_BEGIN_IGNORE_WARNINGS_MSVC (4996)
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bitsPerSample, metadata, 0));
    JUCE_END_IGNORE_WARNINGS_MSVC
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    if (writer != nullptr)
        stream.release(); // now owned by the writer
    return writer;
}
} // namespace velmora::compat
