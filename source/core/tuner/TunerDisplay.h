#pragma once

#include "TunerReading.h"

#include <juce_core/juce_core.h>

// What the tuner panel shows, derived from the tuner thread's published readings on each
// editor tick. Plain state: the editor owns one and the painting only reads it.
struct TunerDisplay
{
    int lastNote = -1;        // MIDI note (A4 = 69) of the last valid reading; -1 = none yet
    double cents = 0.0;       // smoothed deviation from lastNote
    double strobePhase = 0.0; // strobe pattern offset in pixels, in [0, 32)
    bool tracking = false;    // the latest reading is valid
    double heldSinceMs = -1.0; // first tick without a valid reading after the last one; -1 = none
};

// A reading is shown only while it is this fresh and this certain.
constexpr double tunerMaxReadingAgeMs = 600.0;
constexpr double tunerMinConfidence = 0.88;
// A last reading stays on screen this long without a new one, then the panel is READY again.
constexpr double tunerLastReadingHoldMs = 6000.0;
// A note counts as in tune within this many cents of its pitch: the band the tuner's accuracy is
// held to. What the panel says and what the take analysis counts both use it.
constexpr double tunerInTuneCents = 3.0;

// Advances the display by one refresh tick. nowMs is read from the clock the time stamps come
// from; an invalid reading, or a reference that is not a positive finite frequency, clears
// tracking and keeps the last note, cents and strobe phase until tunerLastReadingHoldMs have
// passed without a valid one.
void updateTunerDisplay (TunerDisplay& display, const TunerReading& reading, double referenceHz, double nowMs) noexcept;

juce::String noteName (int midiNote);     // "A4", "E2", ...
juce::String pitchClassName (int index);  // "C" ... "B", sharps only
juce::String statusText (const TunerDisplay& display);
juce::String noteText (const TunerDisplay& display);
juce::String centsText (const TunerDisplay& display);
