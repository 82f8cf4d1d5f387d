#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// The chunks of a RIFF WAVE file as they really are, read without trusting the data chunk's size.
// Recording software that stops unexpectedly leaves headers the framework's reader misreads: a
// data size of 0xFFFFFFFF or 0 (never filled in), a size larger than the file (cut short), or a
// zero-length chunk before the data chunk (the reader gives up there). The audio that is really
// in the file is then read through a header rebuilt from the file's own format chunk.
namespace velmora::cli
{
struct WavHeader
{
    bool isWave = false;      // "RIFF" ... "WAVE" (RF64 and the rest are left to the framework)
    bool hasFormat = false, hasData = false;
    int formatTag = 0;        // 1 PCM, 3 float, 0xFFFE extensible, 6 A-law, 7 mu-law, ...
    int channels = 0;         // as stored, 0 to 65535
    int blockAlign = 0;
    juce::MemoryBlock formatChunk;    // the fmt chunk's body
    juce::int64 dataStart = 0;        // the first byte of audio
    juce::int64 declaredBytes = 0;    // the data chunk's size as the header says
    juce::int64 bytesInFile = 0;      // from dataStart to the end of the file
    bool zeroLengthChunkBeforeData = false;
    bool dataBeforeFormat = false; // allowed, but the framework's reader then finds no frames

    // The bytes of audio to read: what the header declares, or what the file holds when the header
    // is unfinished (0 or 0xFFFFFFFF) or larger than the file.
    juce::int64 audioBytes() const noexcept;
    bool sizeDisagrees() const noexcept { return hasData && audioBytes() != declaredBytes; }
    // Whether the framework's reader would misread this file.
    bool needsRebuiltHeader() const noexcept { return sizeDisagrees() || zeroLengthChunkBeforeData || dataBeforeFormat; }
};

// Reads the chunk layout of a file; isWave is false for anything else.
WavHeader readWavHeader (const juce::File& file);

// A reader for the audio the header describes, through a header rebuilt with the true size.
std::unique_ptr<juce::AudioFormatReader> createRebuiltWavReader (const juce::File& file, const WavHeader& header);

// "mu-law", "A-law", ... for a format tag the tool does not read.
juce::String wavEncodingName (int formatTag);
} // namespace velmora::cli
