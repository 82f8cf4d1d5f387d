#pragma once

#include "HumTracker.h"
#include "PitchDetector.h"

#include <cstdint>
#include <vector>

namespace velmora
{
// The tuner's analysis of the capture stream, without a thread or a clock of its own: it keeps a
// sliding window of the latest windowSize samples and, once the window is full, analyses it once
// per hopSize new samples. An analysis removes the learned mains hum, detects the pitch, and
// turns a window that does not stand clearly above the steady background (hum and noise floor
// between notes) into no pitch. Deterministic: the same samples fed and stepped the same way give
// the same readings.
//
// Feeding in pieces is the same as feeding them together. A step analyses at most once, the
// latest window, so a caller that feeds at most hopSize samples between steps gets every reading.
// Not thread-safe; allocates only when constructed.
class TunerTracker
{
public:
    static constexpr int windowSize = 4096;
    static constexpr int hopSize = 1024;

    TunerTracker();

    // Empties the window and the hop count and forgets the learned hum and background.
    void reset() noexcept;

    // The capture stream's rate, used by the analyses from now on.
    void setSampleRate (double newSampleRate) noexcept { sampleRate = newSampleRate; }
    double getSampleRate() const noexcept { return sampleRate; }

    // Appends count samples of the stream, oldest first.
    void feed (const float* samples, int count) noexcept;

    // Analyses the window if it is full and a hop of new samples has arrived since the last
    // analysis. Returns true when it did, with the result in latest().
    bool step() noexcept;

    // The last analysis' result; {0, 0} = no note (or nothing analysed since the reset).
    PitchResult latest() const noexcept { return reading; }

private:
    std::vector<float> window;
    std::vector<float> cleaned; // the window with the mains hum removed, as analysed
    std::vector<double> scratch;
    int filled = 0;            // valid samples at the front of the window
    int sinceLast = 0;         // samples received since the last analysis
    std::int64_t received = 0; // samples since the reset
    double sampleRate = 12000.0;

    // What remains between notes: the hum is removed before detection, and a reading counts only
    // if its window stands clearly above the level of the steady background (the noise floor).
    HumTracker hum;
    double backgroundDb = -200.0; // level of the hum-free background (-200 = silence)
    bool backgroundKnown = false;
    double previousCleanDb = -200.0;
    int steadyQuiet = 0;                 // steady analyses in a row with no note, a window after the last one
    std::int64_t lastNoteAt = -windowSize; // stream sample of the last analysis that read a note
    double lastNoteHz = 0.0;

    PitchResult reading;
};
} // namespace velmora
