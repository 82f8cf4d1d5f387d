#pragma once

#include "TakeReport.h"

#include "dsp/TunerTap.h"
#include "dsp/tuner/HumTracker.h"
#include "dsp/tuner/TunerTracker.h"

#include <array>
#include <cstdint>
#include <vector>

// Mains hum in a take, found by the tuner's own hum tracking. The first channel goes through the
// tuner's own tap (its anti-alias filters and decimation to about 12 kHz) and is cut into the
// tuner's windows at its hop; the HumTracker learns from the windows that hum explains almost
// entirely (the gaps between notes), buzz and mains off 50 or 60 Hz alike. In each of those the
// fundamental is the tracker's measurement, and every harmonic's level is measured here at that
// frequency. The report averages them: the frequency over many windows is far finer than the
// 0.1 Hz it is shown with.
namespace velmora::analysis
{
class HumAnalysis
{
public:
    static constexpr int windowSize = TunerTracker::windowSize;
    static constexpr int hopSize = TunerTracker::hopSize;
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

    // The tuner's tap, sending its values into the analysis' ring.
    class Tap final : public TunerTap
    {
    public:
        explicit Tap (HumAnalysis& owner) : analysis (owner) {}

    private:
        void send (const float* values, int count) noexcept override;
        HumAnalysis& analysis;
    };

    void receive (const float* values, int count) noexcept;
    void analyseWindow() noexcept;

    Tap tap { *this };
    double rate;

    std::vector<float> ring, window, cleaned;
    std::vector<double> hann;
    double hannSum = 0.0;
    int ringPos = 0, filled = 0, sinceLast = 0;
    std::int64_t received = 0;

    HumTracker tracker;
    Sums sums50, sums60;
};
} // namespace velmora::analysis
