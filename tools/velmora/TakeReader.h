#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>
#include <optional>

// A reader that notices when its file turns out shorter than it promised while it is read (a
// recorder still writing, a file truncated in the middle of a batch). The framework's readers give
// silence for frames that are not there; this one, when a read ends in silence, asks the file how
// many frames it really holds and from then on is only that long (lengthInSamples goes down), so
// block loops stop at the last frame that was read and nothing is padded.
namespace velmora::cli
{
class TakeReader final : public juce::AudioFormatReader
{
public:
    // framesInFile counts the frames the file holds now (nothing when it cannot tell).
    TakeReader (std::unique_ptr<juce::AudioFormatReader> source, std::function<std::optional<juce::int64>()> framesInFile);

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                      int numSamples) override;

    // The length the file gave when it was opened, and whether it turned out shorter since.
    juce::int64 promisedFrames() const noexcept { return promised; }
    bool cutShortWhileRead() const noexcept { return lengthInSamples < promised; }

private:
    std::unique_ptr<juce::AudioFormatReader> source;
    std::function<std::optional<juce::int64>()> framesInFile;
    juce::int64 promised = 0;
};
} // namespace velmora::cli
