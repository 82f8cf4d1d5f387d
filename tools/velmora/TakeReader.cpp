/*
 * Passes each read to the wrapped reader, then compares the end of a read that finishes in zeros
 * with the frames the file holds now. A shorter count lowers lengthInSamples, which callers must
 * look at again between blocks.
 */
#include "TakeReader.h"

namespace velmora::cli
{
// The base class is built first, so the format name is fetched before sourceReader is moved from;
// sourceReader must not be null.
TakeReader::TakeReader (std::unique_ptr<juce::AudioFormatReader> sourceReader, std::function<std::optional<juce::int64>()> count)
    : juce::AudioFormatReader (nullptr, sourceReader->getFormatName()), source (std::move (sourceReader)), framesInFile (std::move (count))
{
    sampleRate = source->sampleRate;
    bitsPerSample = source->bitsPerSample;
    lengthInSamples = source->lengthInSamples;
    numChannels = source->numChannels;
    usesFloatingPointData = source->usesFloatingPointData;
    metadataValues = source->metadataValues;
    promised = lengthInSamples;
}

bool TakeReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                              juce::int64 startSampleInFile, int numSamples)
{
    if (! source->readSamples (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples))
        return false;
    if (numSamples <= 0 || ! framesInFile)
        return true;

    // Frames that are not there come back as zeros (integer 0 and float +0 alike): only a read
    // that ends in them can have run past the end.
    const int last = startOffsetInDestBuffer + numSamples - 1;
    for (int c = 0; c < numDestChannels; ++c)
        if (destChannels[c] != nullptr && destChannels[c][last] != 0)
            return true;

    // A read of 512 frames from 1000 with 1200 in the file sets the length to 1200. The min keeps
    // a later, larger count from raising it again, and an empty count changes nothing.
    if (const auto there = framesInFile(); there && *there < startSampleInFile + numSamples)
        lengthInSamples = std::max<juce::int64> (0, std::min (lengthInSamples, *there));
    return true;
}
} // namespace velmora::cli
