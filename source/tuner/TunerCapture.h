#pragma once

#include "../dsp/BiquadSection.h"
#include "../dsp/TunerTap.h"

#include <juce_core/juce_core.h>

#include <array>

// The tuner's capture stream: channel 0 after the input trim, through two Butterworth low-pass
// sections at min (3000 Hz, 0.45 fs) and decimated to about 12 kHz, carried from the audio thread
// to the analysis thread in a single-producer single-consumer FIFO. Zeros while the tuner panel is
// closed; the filters keep running, so opening it needs no settling.
//
// The audio thread writes it once per block: beginBlock with the block's tunerOpen, the chain
// engine's tap writes, then endBlock pushes the block's values into the FIFO at once (a full FIFO
// drops the newest values; the audio thread never waits). The analysis thread reads it.
class TunerCapture final : public velmora::TunerTap
{
public:
    static constexpr int capacity = 32768;    // FIFO slots; it holds one less
    static constexpr double targetRate = 12000.0; // the decimation brings the host rate down to at least this

    TunerCapture() = default;

    // Message thread, while neither the audio thread nor the analysis thread uses the capture:
    // designs the filters for the host rate, clears their state, the decimation phase and the FIFO.
    void prepare (double hostSampleRate) noexcept;

    int getDecimation() const noexcept { return decimation; }
    // The capture stream's rate: the host rate divided by the decimation.
    double getSampleRate() const noexcept { return sampleRate; }
    const std::array<velmora::BiquadSection, 2>& getFilters() const noexcept { return filters; }

    // Audio thread, once per block.
    void beginBlock (bool tunerOpen) noexcept;
    void write (const float* trimmedChannel0, int count) noexcept override;
    void endBlock() noexcept;

    // Analysis thread: moves up to maxCount of the oldest values into destination and returns
    // how many.
    int read (float* destination, int maxCount) noexcept;
    int getNumReady() const noexcept { return fifo.getNumReady(); }

private:
    void push() noexcept;

    std::array<velmora::BiquadSection, 2> filters {};
    int decimation = 4;
    int counter = 0; // frames since the last capture value
    double sampleRate = targetRate;
    bool open = false; // the block's copy of tunerOpen

    // The block's values, pushed together at its end (or whenever this fills, in a long block).
    static constexpr int pendingCapacity = 512;
    std::array<float, pendingCapacity> pending {};
    int numPending = 0;

    std::array<float, capacity> buffer {};
    juce::AbstractFifo fifo { capacity };

    JUCE_DECLARE_NON_COPYABLE (TunerCapture)
};
