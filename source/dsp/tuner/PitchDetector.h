#pragma once

#include "StringSpectrum.h"

namespace velmora
{
struct PitchResult
{
    double frequency = 0.0;  // Hz; 0 = no pitch found
    double confidence = 0.0; // 0 to 1; 0 = no pitch found
};

namespace pitch
{
constexpr int minWindow = 1024;
constexpr int maxWindow = 8192;
constexpr int lagCapacity = 4096;   // the difference function's lags, at the front of the scratch
constexpr int scratchSize = lagCapacity + spectrumScratch; // doubles the caller provides
constexpr double lowestHz = 25.0;
constexpr double highestHz = 1400.0;
} // namespace pitch

// Estimates the fundamental of one window of samples: YIN over the newest half of the window
// (absolute threshold, descent to the local minimum, a check of whole fractions and multiples of
// that lag against the spectrum, parabolic interpolation and a refinement over multiples of the
// period), then the frequency of the lowest partial from its phase advance between two segments
// at the window's newest end. A period with nothing at its own frequency (a chord) is no pitch.
// A window that repeats nowhere clearly is fitted as one stiff string in the spectrum of its
// newest half (see StringSpectrum.h), its lowest partial then measured by its phase advance.
// mainsHz, when known (0 = not), is the mains hum's frequency: a line on one of its harmonics is
// never taken for a weak fundamental. continuingHz, when known (0 = not), is the note the previous
// analysis read while no new pluck has come since: a period an octave or a twelfth from it is
// taken for it where the window allows. Stateless and allocation-free; scratch must hold
// pitch::scratchSize doubles and is overwritten. Returns {0, 0} when no pitch is found or the
// input is unusable.
PitchResult detectPitch (double* scratch, const float* samples, int count, double sampleRate, double mainsHz = 0.0,
                         double continuingHz = 0.0) noexcept;
} // namespace velmora
