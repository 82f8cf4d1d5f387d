#pragma once

#include "TakeReport.h"

#include <cstdint>
#include <vector>

// The take cut into 50 ms windows, each measured for its RMS (all channels together) and its
// sample peak (the largest over the channels, as the gate's detector sees it). The windows go
// into a histogram of 0.1 dB steps, so memory stays flat, and at the end give the noise floor
// (the quietest tenth of the windows) and the playing level (the windows clearly above it).
// Each channel's DC offset, when given, is taken out first, so that it does not read as noise;
// samples that are not numbers are left out (a window of nothing else is neither sound nor
// digital silence).
namespace velmora::analysis
{
class LevelWindows
{
public:
    static constexpr double windowSeconds = 0.05;
    static constexpr double quietShare = 0.1;     // of the windows that are not digital silence
    static constexpr double playingAboveDb = 15.0; // a window this far over the floor is playing
    static constexpr double lowestDb = -160.0, highestDb = 20.0, stepDb = 0.1;

    LevelWindows (int numChannels, double sampleRate);

    // The offset of each channel, subtracted from its samples.
    void setOffsets (std::vector<double> offsets);

    void add (const float* const* channels, int numChannels, int numSamples) noexcept;
    void finish (NoiseReport& report) const;

private:
    struct Bin
    {
        std::int64_t windows = 0;
        double power = 0.0; // sum of the windows' mean squares
        double peak = 0.0;  // sum of the windows' linear peaks
    };

    void closeWindow() noexcept;

    int channels;
    int windowLength;
    int filled = 0, measured = 0;
    bool sound = false;
    double sumSquares = 0.0, peak = 0.0;
    std::int64_t silentWindows = 0;
    std::vector<Bin> bins;
    std::vector<double> dc;
};
} // namespace velmora::analysis
