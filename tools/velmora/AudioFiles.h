#pragma once

#include "FileReplacement.h"
#include "TakeReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Audio files of any length, read and written in blocks: memory does not grow with the file.
namespace velmora::cli
{
// The WAV, AIFF and FLAC formats of the framework.
juce::AudioFormatManager& audioFormats();

// Opens a mono or stereo file for reading. On failure returns nothing and sets error to what is
// wrong with the file. A file whose header disagrees with the file (a WAV or AIFF cut short or
// never finished, a FLAC cut short) is read as far as its audio really goes (never further), and
// warning, if given, is set to one line saying so. A file that turns out shorter while it is read
// is read as far as it goes too: the reader says so afterwards (see TakeReader).
std::unique_ptr<TakeReader> openAudioFile (const juce::File& file, juce::String& error,
                                                        juce::String* warning = nullptr);

// "an AIFF file", "a WAV file": a format's name with its article.
juce::String withArticle (const juce::String& formatName);

// The warning for a file found shorter while it was read, with its name and the times.
juce::String cutShortMessage (const juce::File& file, const TakeReader& reader);

// Writes audio block by block to a temporary file beside the target, in the format, channel
// count, sample rate and metadata of a source file. Only commit, once the finished file reads back
// complete, moves it over the target: an existing target is never left half-written.
// Integer samples are rounded from the float values at the file's own scale (the one the reader
// uses), so audio that was read and not changed is written back bit for bit; values beyond full
// scale are clipped there and counted.
class AudioFileReplacement
{
public:
    AudioFileReplacement();
    ~AudioFileReplacement();

    bool open (const juce::File& target, const juce::AudioFormatReader& source, int bitsPerSample, ExistingFile existing,
               juce::String& error);
    // The same for audio made here: the format by name ("WAV file"), rate and channel count. Made
    // audio is meant to be made again in place, so an existing file is replaced unless told.
    bool open (const juce::File& target, const juce::String& formatName, double sampleRate, int numChannels,
               const juce::StringPairArray& metadata, int bitsPerSample, juce::String& error,
               ExistingFile existing = ExistingFile::replace);
    bool write (const juce::AudioBuffer<float>& block, juce::String& error);
    bool commit (juce::String& error);

    // Samples beyond full scale, clipped in integer output, and the largest magnitude among them.
    juce::int64 clippedSamples() const noexcept { return clipped; }
    double largestClippedValue() const noexcept { return largestClipped; }

private:
    bool writeIntegers (const juce::AudioBuffer<float>& block);

    juce::File target;
    juce::AudioFormat* format = nullptr;
    FileReplacement file;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::int64 framesWritten = 0;
    int numChannels = 0, bits = 0;
    std::vector<int> scratch;
    juce::int64 clipped = 0;
    double largestClipped = 0.0;
};
} // namespace velmora::cli
