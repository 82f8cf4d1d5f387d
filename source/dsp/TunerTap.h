#pragma once

#include "BiquadSection.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>

namespace velmora
{
// The audio thread's side of the tuner capture: an anti-alias low-pass, decimation and a
// single-producer FIFO push. The storage lives in the processor and the tuner worker; this
// is a per-block view of it.
struct TunerTap
{
    std::array<BiquadSection, 2>* filters = nullptr;
    int decimation = 1;
    int* counter = nullptr;
    float* captureBuffer = nullptr;
    juce::AbstractFifo* fifo = nullptr;
    bool tunerOpen = false; // read once per block

    void push (double trimmedChannel0) noexcept
    {
        if (filters == nullptr)
            return;

        auto& [first, second] = *filters;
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

        if (++*counter < decimation)
            return;

        *counter = 0;
        const float value = tunerOpen ? (float) y : 0.0f;

        // A full FIFO drops the value: the audio thread never waits for the tuner.
        int start1, size1, start2, size2;
        fifo->prepareToWrite (1, start1, size1, start2, size2);
        if (size1 > 0)
        {
            captureBuffer[start1] = value;
            fifo->finishedWrite (1);
        }
    }
};
} // namespace velmora
