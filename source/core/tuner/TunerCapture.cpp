/*
 * Carries decimated values from the audio thread to the analysis thread through a ring buffer,
 * whose index bookkeeping the FIFO does.
 */
#include "TunerCapture.h"

#include <algorithm>

void TunerCapture::prepare (double hostSampleRate) noexcept
{
    TunerTap::prepare (hostSampleRate);
    fifo.reset();
}

void TunerCapture::send (const float* values, int count) noexcept
{
    // As much as fits; the rest is dropped.
    int start1, size1, start2, size2;
    fifo.prepareToWrite (count, start1, size1, start2, size2);
    // A write reaching the buffer's end wraps: five values from slot 32766 go two there and three
    // from slot 0.
    std::copy (values, values + size1, buffer.begin() + start1);
    std::copy (values + size1, values + size1 + size2, buffer.begin() + start2);
    fifo.finishedWrite (size1 + size2);
}

int TunerCapture::read (float* destination, int maxCount) noexcept
{
    int start1, size1, start2, size2;
    fifo.prepareToRead (std::min (fifo.getNumReady(), maxCount), start1, size1, start2, size2);
    std::copy (buffer.begin() + start1, buffer.begin() + start1 + size1, destination);
    std::copy (buffer.begin() + start2, buffer.begin() + start2 + size2, destination + size1);
    // Frees the slots only after copying, so the writer cannot overwrite them meanwhile.
    fifo.finishedRead (size1 + size2);
    return size1 + size2;
}
