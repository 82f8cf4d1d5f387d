#pragma once

#include "TakeReport.h"

#include "dsp/BiquadSection.h"
#include "tuner/HumTracker.h"

#include <array>
#include <cstdint>
#include <vector>

// Mains hum in a take, found by the tuner's own hum tracking. The first channel is thinned out to
// about 12 kHz like the tuner's capture and cut into the tuner's windows; the HumTracker learns
// from the windows that hum explains almost entirely (the gaps between notes). In each of those
// the fundamental is the tracker's measurement, and every harmonic's level is measured here at
// that frequency. The report averages them: the frequency over many windows is far finer than
// the 0.1 Hz it is shown with.
namespace velmora::analysis
{
class HumAnalysis
{
public:
    static constexpr int windowSize = 4096;
    static constexpr int hopSize = 1024;
    static constexpr double captureRate = 12000.0; // at least; the decimation is a whole number
    static constexpr int minWindows = 4;           // windows of hum before it is reported
    static constexpr double listedBelowTotalDb = 30.0; // harmonics weaker than this are not listed

    explicit HumAnalysis (double sampleRate);

    void add (const float* channel0, int numSamples) noexcept;
    void finish (NoiseReport& report) const;

private:
    struct Sums
    {
        int windows = 0;
        double hz = 0.0;
        std::array<double, HumTracker::maxHarmonics> power {};
    };

    void analyseWindow() noexcept;

    int decimation;
    int counter = 0;
    double rate;
    std::array<BiquadSection, 2> filters {};

    std::vector<float> ring, window, cleaned;
    std::vector<double> hann;
    double hannSum = 0.0;
    int ringPos = 0, filled = 0, sinceLast = 0;
    std::int64_t received = 0;

    HumTracker tracker;
    Sums sums50, sums60;
};
} // namespace velmora::analysis
