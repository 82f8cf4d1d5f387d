#pragma once

#include "TakeReport.h"

// Settings for the take from what the analysis found, as `velmora process --set ID=VALUE` values
// within each parameter's range, each with a one-line reason; and for a setting that cannot be
// suggested, one line saying why.
namespace velmora::analysis
{
constexpr double gateMarginDb = 10.0;      // over the floor's peaks: the gate's 6 dB hysteresis and some room
constexpr double gateBelowPlayingDb = 20.0; // under the playing's peaks, so that decays pass
constexpr double lowCutBelowNote = 0.7071067811865476; // half an octave under the lowest fundamental

void suggestSettings (TakeReport& report);

// A low cut can raise a take's peaks (it shifts the phase of what it keeps). When the take run
// through the suggested settings peaks beyond full scale (peakWithSuggestions, linear), an output
// level that keeps the peaks headroomDb under full scale is suggested too.
constexpr double headroomDb = 0.5;
void suggestOutputLevel (TakeReport& report, double peakWithSuggestions);

// The frequency of a note with its deviation, for the reference.
double noteFrequency (int midiNote, double cents, double referenceHz);
} // namespace velmora::analysis
