#pragma once

#include <algorithm>
#include <array>
#include <vector>

// Sample peak and inter-sample peak of a stream, block by block. The inter-sample peak is read
// from the signal upsampled 4x with a windowed-sinc interpolator: a converter's reconstruction
// can swing above every stored sample, and a take whose samples stay below full scale may still
// clip the next stage.
namespace velmora::analysis
{
class PeakMeter
{
public:
    static constexpr int factor = 4;
    static constexpr int tapsPerPhase = 16;

    explicit PeakMeter (int numChannels);

    void add (const float* const* channels, int numChannels, int numSamples) noexcept;

    double samplePeak() const noexcept { return sample; }
    double interSamplePeak() const noexcept { return std::max (sample, between); }

private:
    // Phase p (1 .. factor - 1) of the interpolator: taps[p][j] weighs the sample j steps back.
    std::array<std::array<double, tapsPerPhase>, factor> taps {};
    // Per channel, the last tapsPerPhase samples written twice over, so that they can be read
    // newest first without wrapping: history[c][pos + tapsPerPhase - j] is the sample j steps back.
    std::vector<std::array<double, 2 * tapsPerPhase>> history;
    std::vector<int> position;
    double sample = 0.0, between = 0.0;
};
} // namespace velmora::analysis
