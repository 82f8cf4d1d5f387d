#pragma once

#include "core/tuner/TunerDisplay.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace velmora::cli
{
class OfflinePlugin;

// The block size the offline commands render in unless told otherwise: a host's usual block.
// The tuner's offline run relies on it being well under one hop of capture values per block.
constexpr int defaultBlockSize = 512;

// Called with each block of exactly the frames it holds, and the frame index just past it.
using BlockCallback = std::function<bool (const juce::AudioBuffer<float>& block, juce::int64 framesDone)>;
// The same for the input before the processor sees it, which the callback may change.
using InputCallback = std::function<bool (juce::AudioBuffer<float>& block, juce::int64 framesDone)>;

// Reads the file block by block and runs each block through the processor as a host would:
// beforeBlock sees the input, afterBlock the output. Stops with false when a block cannot be
// read or a callback returns false. Memory does not grow with the length of the file.
bool processFileInBlocks (OfflinePlugin& processor, juce::AudioFormatReader& reader, int blockSize,
                          const InputCallback& beforeBlock, const BlockCallback& afterBlock);

double gainToDbfs (double gain);

// One refresh of the tuner panel while rendering offline, in audio time.
struct TunerTick
{
    double timeMs = 0.0;
    TunerReading reading;  // the latest published reading
    TunerDisplay display;  // what the panel shows after this refresh
    bool published = false; // a new reading was published at this time
};

// Streams a file through a prepared processor with the tuner panel open, block by block like
// processFileInBlocks, driving the tuner's analysis in audio time instead of racing its real-time
// thread. onTick sees every panel refresh (30 Hz) and every new reading; afterBlock, if given, the
// frames done; beforeBlock, if given, each block of the file's audio before the processor sees it.
// Returns false when the file's audio cannot be read or beforeBlock returns false. Memory does not
// grow with the length of the file.
bool runTunerOffline (OfflinePlugin& processor, juce::AudioFormatReader& reader, double referenceHz,
                      const std::function<void (const TunerTick&)>& onTick,
                      const std::function<void (juce::int64 framesDone)>& afterBlock = {},
                      const InputCallback& beforeBlock = {});
} // namespace velmora::cli
