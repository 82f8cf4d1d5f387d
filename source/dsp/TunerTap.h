#pragma once

#include "BiquadSection.h"

#include <array>
#include <cmath>

namespace velmora
{
// The audio thread's side of the tuner capture: channel 0 after the input trim, through two
// Butterworth low-pass sections at min (3000 Hz, 0.45 fs) and decimated to about 12 kHz, zeros
// while the tuner panel is closed (the filters keep running, so opening it needs no settling).
// The chain engine pushes every frame; the values gather here and go on to send, in order, at
// the end of the block or whenever the gathering fills in a long block. Neither allocates,
// locks nor waits.
class TunerTap
{
public:
    static constexpr double targetRate = 12000.0; // the decimation brings the host rate down to at least this

    // Designs the filters for the host rate and clears their state, the decimation phase and
    // what was gathered.
    void prepare (double hostSampleRate) noexcept;

    int getDecimation() const noexcept { return decimation; }
    // The rate of the values sent: the host rate divided by the decimation.
    double getSampleRate() const noexcept { return sampleRate; }
    const std::array<BiquadSection, 2>& getFilters() const noexcept { return filters; }

    // One block: begin with the block's copy of tunerOpen, push every frame, end.
    void beginBlock (bool tunerOpen) noexcept { open = tunerOpen; }

    void push (double trimmedChannel0) noexcept
    {
        auto& [first, second] = filters;
        double y = (double) (float) trimmedChannel0;
        y = second.process (first.process (y));

        // A trimmed sample beyond the float range is infinite here and would leave the states
        // NaN for good, silencing the tuner until the next prepare: start again from rest.
        if (! std::isfinite (y))
        {
            first.clearState();
            second.clearState();
            y = 0.0;
        }

        if (++counter < decimation)
            return;

        counter = 0;
        if (numGathered == gatherCapacity)
            sendGathered();
        gathered[(size_t) numGathered++] = open ? (float) y : 0.0f;
    }

    void endBlock() noexcept { sendGathered(); }

protected:
    ~TunerTap() = default;

    // Receives the values, oldest first.
    virtual void send (const float* values, int count) noexcept = 0;

private:
    void sendGathered() noexcept;

    std::array<BiquadSection, 2> filters {};
    int decimation = 4;
    int counter = 0; // frames since the last value
    double sampleRate = targetRate;
    bool open = false;

    static constexpr int gatherCapacity = 512;
    std::array<float, gatherCapacity> gathered {};
    int numGathered = 0;
};
} // namespace velmora
