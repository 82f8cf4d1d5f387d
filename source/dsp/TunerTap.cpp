/*
 * Derives the decimation and low-pass filters from the host rate, and passes gathered values on to
 * send.
 */
#include "TunerTap.h"

#include <algorithm>

namespace velmora
{
namespace
{
constexpr double cutoffHz = 3000.0;
constexpr double butterworthQ = 0.7071067811865476;
} // namespace

void TunerTap::prepare (double hostSampleRate) noexcept
{
    // Truncation keeps the decimated rate from falling below targetRate: 44100 / 12000 gives 3,
    // hence 14700 Hz.
    decimation = std::max (1, (int) (hostSampleRate / targetRate));
    sampleRate = hostSampleRate / decimation;
    counter = 0;
    numGathered = 0;

    const double cutoff = std::min (0.45 * hostSampleRate, cutoffHz);
    for (auto& section : filters)
    {
        section.clearState();
        designSection (section, hostSampleRate, cutoff, false, 2, butterworthQ);
    }
}

void TunerTap::sendGathered() noexcept
{
    // A block shorter than the decimation may gather nothing; send is then skipped.
    if (numGathered > 0)
        send (gathered.data(), numGathered);
    numGathered = 0;
}
} // namespace velmora
