/*
 * add() gathers squares and peaks over all channels until a window is full, and closeWindow() then
 * files it as silence or in a histogram bin. finish() reads the bins upwards, first for the floor
 * and then, from a threshold set by that floor, for the playing level. Offsets apply only to
 * samples added after setOffsets(), so they have to be set first.
 */
#include "LevelWindows.h"

#include <algorithm>
#include <cmath>

namespace velmora::analysis
{
namespace
{
double powerDb (double meanSquare) { return 10.0 * std::log10 (meanSquare); }
double amplitudeDb (double value) { return 20.0 * std::log10 (value); }
} // namespace

// At 48 kHz a window is 2400 frames, and the range of 180 dB in 0.1 dB steps gives 1800 bins.
// Rounding keeps a quotient just under a whole number from losing one.
LevelWindows::LevelWindows (int numChannels, double sampleRate)
    : channels (std::max (numChannels, 1)),
      windowLength (std::max (1, (int) std::lround (windowSeconds * sampleRate))),
      bins ((size_t) std::lround ((highestDb - lowestDb) / stepDb)), dc ((size_t) channels, 0.0)
{
}

void LevelWindows::setOffsets (std::vector<double> offsets)
{
    offsets.resize ((size_t) channels, 0.0);
    dc = std::move (offsets);
}

void LevelWindows::add (const float* const* data, int numChannels, int numSamples) noexcept
{
    const int used = std::min (numChannels, channels);
    for (int i = 0; i < numSamples; ++i)
    {
        for (int c = 0; c < used; ++c)
        {
            if (! std::isfinite (data[c][i]))
                continue;
            const double v = (double) data[c][i] - dc[(size_t) c];
            // Counts samples over all channels, whereas filled counts frames: a skipped sample
            // leaves the average but does not lengthen the window.
            ++measured;
            sound = sound || data[c][i] != 0.0f; // digital silence is zero as stored, offset or not
            sumSquares += v * v;
            peak = std::max (peak, std::abs (v));
        }
        if (++filled == windowLength)
            closeWindow();
    }
}

void LevelWindows::closeWindow() noexcept
{
    // A window of nothing but samples that are not numbers is neither sound nor silence.
    const double meanSquare = measured > 0 ? sumSquares / (double) measured : 0.0;
    // With an offset subtracted, stored zeros have a mean square above zero, so the sound flag has
    // to catch them. A constant signal equal to its offset counts as silence as well.
    if (measured > 0 && (! sound || meanSquare <= 0.0))
        ++silentWindows;
    else if (meanSquare > 0.0)
    {
        // A window at -79.95 dB lands in bin 800. Levels outside the range go to the first or last
        // bin, but their exact power is still summed.
        const auto index = (int) std::floor ((powerDb (meanSquare) - lowestDb) / stepDb);
        auto& bin = bins[(size_t) std::clamp (index, 0, (int) bins.size() - 1)];
        ++bin.windows;
        bin.power += meanSquare;
        bin.peak += peak;
    }
    filled = 0;
    measured = 0;
    sound = false;
    sumSquares = 0.0;
    peak = 0.0;
}

void LevelWindows::finish (NoiseReport& report) const
{
    // A last window shorter than the rest is left out.
    report.silentSeconds = (double) silentWindows * windowSeconds;

    std::int64_t total = 0;
    for (const auto& bin : bins)
        total += bin.windows;
    if (total == 0)
        return;

    // The floor: the quietest tenth, at least one window, taken in whole bins.
    const auto quiet = std::max<std::int64_t> (1, (std::int64_t) std::ceil (quietShare * (double) total));
    std::int64_t windows = 0;
    double power = 0.0, peaks = 0.0;
    for (const auto& bin : bins)
    {
        // Whole bins can overshoot: if 5 windows are wanted and the lowest bins hold 3 and 4, all
        // 7 are averaged.
        if (windows >= quiet)
            break;
        windows += bin.windows;
        power += bin.power;
        peaks += bin.peak;
    }
    const double floorDb = powerDb (power / (double) windows);
    report.floorDbfs = floorDb;
    report.floorPeakDbfs = amplitudeDb (peaks / (double) windows);

    // Playing: the windows clearly above the floor; their median level and their typical peak.
    const auto first = (size_t) std::clamp ((int) std::floor ((floorDb + playingAboveDb - lowestDb) / stepDb), 0, (int) bins.size());
    // The first bin is the one containing the threshold, so a window up to one step below it can
    // count as playing. A threshold above the range leaves the loop empty.
    std::int64_t playing = 0;
    double playingPeaks = 0.0;
    for (size_t i = first; i < bins.size(); ++i)
    {
        playing += bins[i].windows;
        playingPeaks += bins[i].peak;
    }
    if (playing == 0)
        return;

    std::int64_t seen = 0;
    for (size_t i = first; i < bins.size(); ++i)
    {
        seen += bins[i].windows;
        // The bin holding the middle window gives the median; of 5 windows it is the third, of 4
        // the second.
        if (2 * seen >= playing)
        {
            report.playingDbfs = powerDb (bins[i].power / (double) bins[i].windows);
            break;
        }
    }
    report.playingPeakDbfs = amplitudeDb (playingPeaks / (double) playing);
}
} // namespace velmora::analysis
