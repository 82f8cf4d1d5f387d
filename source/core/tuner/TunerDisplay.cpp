#include "TunerDisplay.h"

#include <cmath>

namespace
{
constexpr double smoothing = 0.35;           // share of the way to a new reading per tick, same note
constexpr double strobePixelsPerCent = 0.07; // strobe drift per tick for each cent of deviation
constexpr double strobePeriod = 32.0;        // pixels

bool isValid (const TunerReading& reading, double nowMs) noexcept
{
    const double age = nowMs - reading.timestampMs;
    return reading.frequency > 0.0 && std::isfinite (reading.frequency)
           && reading.confidence > tunerMinConfidence
           && age >= 0.0 && age < tunerMaxReadingAgeMs;
}

// The reading's place on the MIDI scale, or NaN when there is none: a reference that is not a
// positive finite frequency, or a note so far out that it has no integer number.
double midiNoteOf (double frequency, double referenceHz) noexcept
{
    if (! (referenceHz > 0.0 && std::isfinite (referenceHz)))
        return std::nan ("");

    const double midi = 12.0 * std::log2 (frequency / referenceHz) + 69.0;
    return std::abs (midi) < 1.0e6 ? midi : std::nan ("");
}
} // namespace

void updateTunerDisplay (TunerDisplay& display, const TunerReading& reading, double referenceHz, double nowMs) noexcept
{
    const double midi = isValid (reading, nowMs) ? midiNoteOf (reading.frequency, referenceHz) : std::nan ("");
    if (std::isnan (midi))
    {
        display.tracking = false;
        if (display.lastNote >= 0 && display.heldSinceMs < 0.0)
            display.heldSinceMs = nowMs;
        if (display.lastNote >= 0 && nowMs - display.heldSinceMs >= tunerLastReadingHoldMs)
            display = TunerDisplay {};
        return;
    }

    const int note = (int) std::round (midi); // halves away from zero
    const double raw = (midi - note) * 100.0;

    display.tracking = true;
    display.heldSinceMs = -1.0;
    display.cents = note == display.lastNote ? display.cents + (raw - display.cents) * smoothing : raw;
    display.lastNote = note;
    display.strobePhase = std::fmod (display.cents * strobePixelsPerCent + display.strobePhase + strobePeriod, strobePeriod);
}

juce::String pitchClassName (int index)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return names[((index % 12) + 12) % 12];
}

juce::String noteName (int midiNote)
{
    return pitchClassName (midiNote) + juce::String (midiNote / 12 - 1);
}

juce::String statusText (const TunerDisplay& display)
{
    if (display.tracking)
        return "TRACKING";
    return display.lastNote >= 0 ? "LAST READING" : "READY";
}

juce::String noteText (const TunerDisplay& display)
{
    return display.lastNote >= 0 ? noteName (display.lastNote) : juce::String ("--");
}

juce::String centsText (const TunerDisplay& display)
{
    if (display.lastNote < 0)
        return "Play a note";
    return (display.cents >= 0.0 ? "+" : "") + juce::String (display.cents, 1) + " cents";
}
