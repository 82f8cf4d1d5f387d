/*
 * Checks the logic behind a tuner panel: how one tick turns the latest pitch reading into note,
 * cents and strobe phase, and how that state becomes text. Displays are built in a known state,
 * passed through updateTunerDisplay with an explicit "now", and compared with the expected state
 * or strings. Time is always an argument, so the freshness limit and the hold can be tested to the
 * millisecond without sleeping. The display carries state from tick to tick, so the order of calls
 * matters in the hold test.
 */
#include "core/tuner/TunerDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Sets just the four members the table compares; whatever else the display holds stays as default
// construction leaves it. A lastNote of -1 stands for no note yet.
TunerDisplay shown (bool tracking, int lastNote, double cents, double strobePhase)
{
    TunerDisplay d;
    d.tracking = tracking;
    d.lastNote = lastNote;
    d.cents = cents;
    d.strobePhase = strobePhase;
    return d;
}

// Fractional MIDI values give detuned notes: 69.2 is 20 cents above A4, and 70.05 is 5 cents above
// A#4.
double noteFrequency (double midi, double reference = 440.0) { return reference * std::pow (2.0, (midi - 69.0) / 12.0); }

// A frequency for which the note arithmetic gives exactly this (half-integer) MIDI value.
double frequencyAtExactly (double midi, double reference)
{
    // The power and the logarithm both round, so this first guess may land a hair beside the half.
    // Just below 69.5 the note would be 69 at +50 cents instead of 70 at -50, and the rounding
    // cases would depend on luck.
    double f = noteFrequency (midi, reference);
    for (int i = 0; i < 1000; ++i)
    {
        const double m = 12.0 * std::log2 (f / reference) + 69.0;
        if (m == midi)
            break;
        // Moves one representable double towards the target: up if the computed note is too low,
        // down otherwise. The loop bound ends the search even if no double hits the value exactly.
        f = std::nextafter (f, m < midi ? 1.0e9 : 0.0);
    }
    return f;
}

TEST (TunerDisplay, EachTickFollowsTheLatestReading)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double t = 50000.0; // time stamp of the reading; "now" is t + age

    // What an invalid reading must leave alone: the last reading stays on screen.
    const auto holding = shown (true, 64, -7.5, 12.0);
    // Differs from holding only in the tracking flag, so a rejected reading must clear that flag
    // while note, cents and strobe phase stay frozen.
    const auto held = shown (false, 64, -7.5, 12.0);
    const double a432 = 1200.0 * std::log2 (440.0 / 432.0);

    struct Case
    {
        const char* what;
        TunerDisplay before;
        TunerReading reading;
        // Age is in milliseconds and is added to the reading's time stamp to get "now"; a negative
        // age puts the reading in the future.
        double reference, age;
        TunerDisplay after;
    };
    // Expected values follow from three rules. A repeated note moves 35 % towards the new cents:
    // 10 + 0.35 * (20 - 10) = 13.5. A new note takes its cents directly. The strobe then advances
    // by 0.07 per displayed cent, modulo 32: 31.5 + 0.7 wraps to 0.2, and 0.3 - 0.7 wraps to 31.6.
    // In the last case 1e300 / 1e-300 overflows to infinity, although both inputs are finite and
    // positive.
    const Case cases[] = {
        { "A4 at 440, phase unchanged", shown (false, -1, 0, 5.0), { 440.0, 0.95, t }, 440.0, 100.0, shown (true, 69, 0.0, 5.0) },
        { "A4 against a 432 reference", TunerDisplay {}, { 440.0, 0.95, t }, 432.0, 100.0,
          shown (true, 69, a432, a432 * 0.07) },
        { "low E string", TunerDisplay {}, { noteFrequency (40), 0.99, t }, 440.0, 0.0, shown (true, 40, 0.0, 0.0) },
        { "same note: 35 % of the way", shown (true, 69, 10.0, 0.0), { noteFrequency (69.2), 0.95, t }, 440.0, 10.0,
          shown (true, 69, 13.5, 13.5 * 0.07) },
        { "new note: jumps", shown (true, 69, 10.0, 0.0), { noteFrequency (70.05), 0.95, t }, 440.0, 10.0,
          shown (true, 70, 5.0, 5.0 * 0.07) },
        { "same note after a gap still smooths", shown (false, 69, 10.0, 0.0), { noteFrequency (69.2), 0.95, t }, 440.0, 10.0,
          shown (true, 69, 13.5, 13.5 * 0.07) },
        { "69.5 rounds up to 70", TunerDisplay {}, { frequencyAtExactly (69.5, 440.0), 0.95, t }, 440.0, 10.0,
          shown (true, 70, -50.0, 32.0 - 3.5) },
        { "68.5 rounds up to 69", TunerDisplay {}, { frequencyAtExactly (68.5, 440.0), 0.95, t }, 440.0, 10.0,
          shown (true, 69, -50.0, 32.0 - 3.5) },
        { "strobe wraps past 32", shown (true, 69, 10.0, 31.5), { noteFrequency (69.1), 0.95, t }, 440.0, 10.0,
          shown (true, 69, 10.0, 0.2) },
        { "strobe wraps below 0", shown (true, 69, -10.0, 0.3), { noteFrequency (68.9), 0.95, t }, 440.0, 10.0,
          shown (true, 69, -10.0, 31.6) },
        { "confidence just above 0.88", TunerDisplay {}, { 440.0, 0.8801, t }, 440.0, 10.0, shown (true, 69, 0.0, 0.0) },
        { "age just under 600 ms", TunerDisplay {}, { 440.0, 0.95, t }, 440.0, 599.9, shown (true, 69, 0.0, 0.0) },

        { "confidence exactly 0.88", holding, { 440.0, 0.88, t }, 440.0, 10.0, held },
        { "confidence 0.88 as stored in float", holding, { 440.0, (double) 0.88f, t }, 440.0, 10.0, held },
        { "age exactly 600 ms", holding, { 440.0, 0.95, t }, 440.0, 600.0, held },
        { "time stamp in the future", holding, { 440.0, 0.95, t }, 440.0, -0.5, held },
        { "no pitch", holding, { 0.0, 0.0, t }, 440.0, 10.0, held },
        { "NaN frequency", holding, { nan, 0.95, t }, 440.0, 10.0, held },
        { "infinite frequency", holding, { inf, 0.95, t }, 440.0, 10.0, held },
        { "NaN confidence", holding, { 440.0, nan, t }, 440.0, 10.0, held },
        { "nothing analysed since the reset", holding, { 0.0, 0.0, 0.0 }, 440.0, 10.0, held },
        { "NaN reference", holding, { 440.0, 0.95, t }, nan, 10.0, held },
        { "infinite reference", holding, { 440.0, 0.95, t }, inf, 10.0, held },
        { "reference 0", holding, { 440.0, 0.95, t }, 0.0, 10.0, held },
        { "negative reference", holding, { 440.0, 0.95, t }, -440.0, 10.0, held },
        { "a note too far out to number", holding, { 1.0e300, 0.95, t }, 1.0e-300, 10.0, held },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto d = c.before;
        updateTunerDisplay (d, c.reading, c.reference, c.reading.timestampMs + c.age);
        EXPECT_EQ (d.tracking, c.after.tracking);
        EXPECT_EQ (d.lastNote, c.after.lastNote);
        EXPECT_NEAR (d.cents, c.after.cents, 1e-6);
        EXPECT_NEAR (d.strobePhase, c.after.strobePhase, 1e-6);
        // The tolerance above would accept a phase of exactly 32 or slightly below 0, so the
        // half-open range is checked on its own.
        EXPECT_GE (d.strobePhase, 0.0);
        EXPECT_LT (d.strobePhase, 32.0);
    }
}

// After a note the panel holds its last reading for a while, then is ready for the next note.
TEST (TunerDisplay, ALastReadingIsHeldThenThePanelIsReadyAgain)
{
    TunerDisplay d;
    updateTunerDisplay (d, { 440.0, 0.95, 1000.0 }, 440.0, 1000.0);
    ASSERT_EQ (statusText (d), "TRACKING");

    const TunerReading none { 0.0, 0.0, 2000.0 };
    updateTunerDisplay (d, none, 440.0, 2000.0); // the hold starts with the first invalid tick
    for (double now : { 2000.0 + tunerLastReadingHoldMs / 2, 2000.0 + tunerLastReadingHoldMs - 1.0 })
    {
        // These ticks must not restart the hold; if they did, the panel would still show the last
        // reading at the READY check below.
        updateTunerDisplay (d, none, 440.0, now);
        EXPECT_EQ (statusText (d), "LAST READING");
        EXPECT_EQ (noteText (d), "A4");
    }
    // The end of the hold is exclusive: one millisecond earlier the reading is still shown, at
    // exactly the hold time it is gone.
    updateTunerDisplay (d, none, 440.0, 2000.0 + tunerLastReadingHoldMs);
    EXPECT_EQ (statusText (d), "READY");
    EXPECT_EQ (centsText (d), "Play a note");

    // A valid reading during the hold starts it again.
    updateTunerDisplay (d, { 440.0, 0.95, 9000.0 }, 440.0, 9000.0);
    updateTunerDisplay (d, none, 440.0, 9100.0);
    updateTunerDisplay (d, { 440.0, 0.95, 9000.0 + tunerLastReadingHoldMs }, 440.0, 9000.0 + tunerLastReadingHoldMs);
    // This is a full hold time after the first invalid tick at 9100, so without the restart the
    // panel would be READY here.
    updateTunerDisplay (d, none, 440.0, 9100.0 + tunerLastReadingHoldMs);
    EXPECT_EQ (statusText (d), "LAST READING");
}

TEST (TunerDisplay, StatusNoteAndCentsTexts)
{
    struct Case
    {
        TunerDisplay display;
        const char *status, *note, *cents;
    };
    // The octave is the note number divided by 12, minus 1: 69 gives 4 and 0 gives -1. The sign
    // comes from the unrounded cents, so -0.04 prints as -0.0 and 0.04 as +0.0. Rounding may show
    // 50.0 for 49.96 without moving to the next note.
    const Case cases[] = {
        { TunerDisplay {}, "READY", "--", "Play a note" },
        { shown (true, 69, 3.2, 0.0), "TRACKING", "A4", "+3.2 cents" },
        { shown (false, 40, -12.5, 0.0), "LAST READING", "E2", "-12.5 cents" },
        { shown (true, 28, 0.0, 0.0), "TRACKING", "E1", "+0.0 cents" },
        { shown (true, 61, 49.96, 0.0), "TRACKING", "C#4", "+50.0 cents" },
        { shown (false, 0, -0.04, 0.0), "LAST READING", "C-1", "-0.0 cents" },
        { shown (true, 127, 0.04, 0.0), "TRACKING", "G9", "+0.0 cents" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (statusText (c.display), c.status);
        EXPECT_EQ (noteText (c.display), c.note);
        EXPECT_EQ (centsText (c.display), c.cents);
    }

    // Index 0 is C, matching a MIDI note number modulo 12, and the black keys are spelled as
    // sharps.
    const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (pitchClassName (i), names[i]);
}
} // namespace
