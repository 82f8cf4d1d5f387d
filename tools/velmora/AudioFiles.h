#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Audio files of any length, read and written in blocks: memory does not grow with the file.
namespace velmora::cli
{
// The WAV, AIFF and FLAC formats of the framework.
juce::AudioFormatManager& audioFormats();

// Opens a mono or stereo file for reading. On failure returns nothing and sets error.
std::unique_ptr<juce::AudioFormatReader> openAudioFile (const juce::File& file, juce::String& error);

// Writes audio block by block to a temporary file beside the target, in the format, channel
// count, sample rate and metadata of a source file. Only commit, once the finished file reads back
// complete, moves it over the target: an existing target is never left half-written.
class AudioFileReplacement
{
public:
    AudioFileReplacement();
    ~AudioFileReplacement();

    bool open (const juce::File& target, const juce::AudioFormatReader& source, int bitsPerSample, juce::String& error);
    bool write (const juce::AudioBuffer<float>& block, juce::String& error);
    bool commit (juce::String& error);

private:
    juce::File target;
    juce::AudioFormat* format = nullptr;
    std::unique_ptr<juce::TemporaryFile> temp;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::int64 framesWritten = 0;
    int numChannels = 0;
};
} // namespace velmora::cli
