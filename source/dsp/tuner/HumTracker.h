#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace velmora
{
// Finds mains hum (anywhere within a hertz of 50 or 60 Hz, with its harmonics: a strong
// fundamental, or buzz, whose odd harmonics dwarf it) in the tuner's analysis windows and removes
// it from a copy before pitch detection; the audio the user hears is never touched.
//
// The hum is learned only from windows that it explains almost entirely (what remains between
// notes) and that lie near the quietest level of the last seconds, with its frequency measured
// from the phase advance of all its harmonics together. A bass note near those frequencies (G1,
// G#1, A#1, B1) stands well above that level and is not learned, even when a sustainer holds it
// steady; while a note sounds the learned hum is predicted forward in phase and subtracted.
//
// Not thread-safe: the analysis thread owns it. Storage is allocated by prepare; process does
// not allocate.
class HumTracker
{
public:
    static constexpr int maxHarmonics = 16;
    static constexpr double highestHarmonicHz = 1000.0;

    void prepare (int windowSize);
    void reset() noexcept;

    struct Result
    {
        bool learned = false;      // this window was hum (and noise) only; the model was updated
        bool removed = false;      // a hum model was subtracted from the output
        double rawLevelDb = -200;  // level of the window as received (mean removed)
        double cleanLevelDb = -200; // level after the hum was removed
        double residueLevelDb = -200; // level of the learned hum's harmonics left in (phase too uncertain)
    };

    // window holds count samples ending at stream sample endIndex (samples since the reset).
    // Writes the window with the hum removed to out (count samples). noteHz: the note being read
    // (0 = none), whose partials the hum is learned around while no hum has been heard alone.
    Result process (const float* window, float* out, int count, double sampleRate, std::int64_t endIndex,
                    double noteHz = 0.0) noexcept;

    bool hasModel() const noexcept { return modelValid; }
    double mainsHz() const noexcept { return modelHz; }

private:
    struct Fit
    {
        double hz = 0.0;
        int harmonics = 0;
        std::array<double, maxHarmonics> re {}, im {}; // amplitude as cos/sin parts at stream sample 0
        double power = 0.0;
        bool locked = false; // frequency within the mains tolerance
        bool steady = false; // the same strength in both halves of the window
        std::array<bool, maxHarmonics> hidden {}; // harmonics too near a note's partials, left out
        int clearHarmonics = 0;
    };

    Fit fitMains (const float* x, int count, double sampleRate, double nominalHz, std::int64_t startIndex,
                  double noteHz = 0.0) noexcept;
    // The fit becomes the hum model, learned between notes or alongside one.
    void adoptModel (const Fit& fit, std::int64_t endIndex, bool alongside) noexcept;
    void learnAlongside (const float* x, int count, double sampleRate, std::int64_t startIndex, std::int64_t endIndex,
                         double noteHz, double variance) noexcept;
    void project (const float* x, int n, int offset, double sampleRate, double hz, int harmonics, double* re, double* im) const noexcept;

    std::vector<double> hann; // for one half window
    int half = 0;

    bool modelValid = false;
    double modelHz = 0.0;
    double settledHz = 0.0; // the learned frequencies, smoothed
    int modelHarmonics = 0;
    std::array<double, maxHarmonics> modelRe {}, modelIm {};
    double modelPower = 0.0;
    std::int64_t modelIndex = 0; // stream sample at which the model was last learned
    double previousRawDb = -200.0;
    bool modelAlongside = false; // the model was learned around a note, not from hum alone
    double alongsideHz = 0.0;    // the last fit around a note, for the next to agree with
    std::int64_t alongsideIndex = 0;
    double floorDb = -200.0;     // the quietest window level of the last seconds
    bool floorKnown = false;
    std::int64_t floorIndex = 0;
};
} // namespace velmora
