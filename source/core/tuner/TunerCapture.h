#pragma once

#include "dsp/TunerTap.h"

#include <juce_core/juce_core.h>

#include <array>

// The tuner's capture stream, from the audio thread to the analysis thread: the tap (anti-alias
// filters and decimation, see TunerTap) and the single-producer single-consumer FIFO it fills.
// The audio thread writes it once per block (beginBlock, the chain engine's pushes, endBlock,
// which puts the block's values into the FIFO at once); a full FIFO drops the newest values, and
// the audio thread never waits. The analysis thread reads it.
class TunerCapture final : public velmora::TunerTap
{
public:
    static constexpr int capacity = 32768; // FIFO slots; it holds one less

    TunerCapture() = default;

    // Message thread, while neither the audio thread nor the analysis thread uses the capture:
    // prepares the tap for the host rate and empties the FIFO.
    void prepare (double hostSampleRate) noexcept;

    // Analysis thread: moves up to maxCount of the oldest values into destination and returns
    // how many.
    int read (float* destination, int maxCount) noexcept;
    int getNumReady() const noexcept { return fifo.getNumReady(); }

private:
    void send (const float* values, int count) noexcept override;

    std::array<float, capacity> buffer {};
    juce::AbstractFifo fifo { capacity };

    JUCE_DECLARE_NON_COPYABLE (TunerCapture)
};
