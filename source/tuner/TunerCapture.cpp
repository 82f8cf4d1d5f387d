/*
 * Low-passes channel 0 at the host rate, keeps one filtered value per decimation group and gathers
 * these in pending before copying them to the FIFO. Filter states, counter and pending carry over
 * between calls on the writing side; read touches only the FIFO and its buffer.
 */
#include "TunerCapture.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double cutoffHz = 3000.0;
constexpr double butterworthQ = 0.7071067811865476;
} // namespace

void TunerCapture::prepare (double hostSampleRate) noexcept
{
    // Truncation keeps the stream at or above the target: 44100 / 12000 = 3.675 becomes 3, giving
    // 14700 Hz. A host rate below 12000 would truncate to 0, so the floor of 1 also protects the
    // division below.
    decimation = std::max (1, (int) (hostSampleRate / targetRate));
    sampleRate = hostSampleRate / decimation;
    counter = 0;

    const double cutoff = std::min (0.45 * hostSampleRate, cutoffHz);
    for (auto& section : filters)
    {
        section.clearState();
        velmora::designSection (section, hostSampleRate, cutoff, false, 2, butterworthQ);
    }

    numPending = 0;
    fifo.reset();
}

void TunerCapture::beginBlock (bool tunerOpen) noexcept
{
    open = tunerOpen;
}

void TunerCapture::write (const float* trimmedChannel0, int count) noexcept
{
    auto& [first, second] = filters;
    for (int i = 0; i < count; ++i)
    {
        double y = second.process (first.process ((double) trimmedChannel0[i]));

        // A trimmed sample beyond the float range is infinite here and would leave the states
        // NaN for good, silencing the tuner until the next prepare: start again from rest.
        if (! std::isfinite (y))
        {
            first.clearState();
            second.clearState();
            y = 0.0;
        }

        if (++counter < decimation)
            continue;

        counter = 0;
        // Flushing before the store keeps the index below pendingCapacity however long the block
        // is.
        if (numPending == pendingCapacity)
            push();
        pending[(size_t) numPending++] = open ? (float) y : 0.0f;
    }
}

void TunerCapture::endBlock() noexcept
{
    push();
}

void TunerCapture::push() noexcept
{
    if (numPending == 0)
        return;

    // As much as fits; the rest is dropped.
    int start1, size1, start2, size2;
    fifo.prepareToWrite (numPending, start1, size1, start2, size2);
    std::copy (pending.begin(), pending.begin() + size1, buffer.begin() + start1);
    std::copy (pending.begin() + size1, pending.begin() + size1 + size2, buffer.begin() + start2);
    fifo.finishedWrite (size1 + size2);
    numPending = 0;
}

int TunerCapture::read (float* destination, int maxCount) noexcept
{
    int start1, size1, start2, size2;
    // The second region is non-empty only when the data wraps past the end of buffer; it follows
    // the first in destination to keep time order.
    fifo.prepareToRead (std::min (fifo.getNumReady(), maxCount), start1, size1, start2, size2);
    std::copy (buffer.begin() + start1, buffer.begin() + start1 + size1, destination);
    std::copy (buffer.begin() + start2, buffer.begin() + start2 + size2, destination + size1);
    fifo.finishedRead (size1 + size2);
    return size1 + size2;
}
