#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace velmora::cli
{
// A whole audio file in memory, with what is needed to write it back the same way.
struct LoadedAudio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool floatingPoint = false;
    juce::String formatName;
    juce::StringPairArray metadata;
};

// The WAV, AIFF and FLAC formats of the framework.
juce::AudioFormatManager& audioFormats();

// Reads a mono or stereo file. On failure returns nothing and sets error.
std::unique_ptr<LoadedAudio> readAudioFile (const juce::File& file, juce::String& error);

// Writes samples to target in the given format through a temporary file beside it, which
// replaces target only once complete. An existing target is never left half-written.
bool writeAudioFileAtomically (const juce::File& target, const LoadedAudio& layout,
                               const juce::AudioBuffer<float>& samples, int bitsPerSample,
                               juce::String& error);
} // namespace velmora::cli
