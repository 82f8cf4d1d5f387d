#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <vector>

// The tuner's accuracy harness: runs every WAV listed in a truth file through the processor with
// the tuner open, as `velmora tune` does, and scores the readings and the panel against the truth.
namespace velmora::tunerbench
{
struct ConditionStats
{
    std::string condition;
    int notes = 0;

    // Readings whose whole window lies inside a note, past its attack.
    int readings = 0, within1 = 0, within3 = 0, octaveErrors = 0, otherErrors = 0, noPitch = 0;

    // Notes: the median of a steady note's readings within 1 cent; notes with no reading at all;
    // notes whose own pitch wanders by more than a cent, and notes read only during their attack
    // (faded under the background before a window past it was full): neither is judged to 1 cent.
    int notesWithin1 = 0, notesUnread = 0, notesWandering = 0, notesFaded = 0;

    // Seconds from a note's start (out of silence, hum or noise) until the panel shows it within 3 cents.
    std::vector<double> firstShown;
    int neverShown = 0;

    // After a note ends: readings whose window holds only what remains (hum, noise, silence).
    int afterReadings = 0, afterTracking = 0;
    int noteEnds = 0, stillTrackingAfter1s = 0; // the panel 1 s after the end still says TRACKING

    // String changes: the new note shown within 3 cents 0.4 s after the change.
    int changes = 0, changesShownBy04 = 0, changesNeverShown = 0;
    std::vector<double> changeShown;

    // Every string change, steady or not: the new note named (the panel within 50 cents of it)
    // 0.4 s after the change, and never named before it ends.
    int changesNamed = 0, changesNamedBy04 = 0, changesNeverNamed = 0;

    // Lock time of steady notes: seconds from the pluck until the panel shows the note within
    // 3 cents and keeps showing it within 3 cents for the next lockHold seconds (or to the note's
    // end); notesNeverLocked: steady notes that never get there.
    std::vector<double> lockTimes;
    int notesNeverLocked = 0;

    // Reading noise of steady notes with at least three readings past the attack: the standard
    // deviation of successive readings' differences in cents, divided by sqrt 2 (the noise of one
    // reading; a slow drift of the note itself hardly counts), one figure per note.
    std::vector<double> jitter;

    // Panel refreshes from 0.5 s after a note's end to the next note (and through stretches with
    // no note at all) that show TRACKING.
    int lateTicks = 0, lateTracking = 0;

    // Strummed chords (no single pitch): readings during them, and those below the lowest string.
    int chords = 0, chordReadings = 0, chordBelowLowest = 0;

    // One line per note that misses a goal: the file, where the note starts, its frequency and what
    // went wrong (octave or other errors, no reading, median off by more than a cent, a string
    // change not shown by 0.4 s).
    std::vector<std::string> missedNotes;

    void add (const ConditionStats& other);
};

struct HarnessResult
{
    std::vector<ConditionStats> conditions; // in order of first appearance
    ConditionStats total;
};

// Reads truth (file,condition,start_s,end_s,hz[,steady] per note; file names relative to the
// truth file's folder) and evaluates every file it names, or with onlyPrefix those whose names
// start with it (one source of the recorded set: "timgm-", "freepats-").
bool runHarness (const juce::File& truthFile, double referenceHz, HarnessResult& result, juce::String& error,
                 const std::function<void (int done, int total)>& progress = {}, const std::string& onlyPrefix = {});

std::string formatHarnessTable (const HarnessResult& result);

// The median (the mean of the middle two for an even count) and the p-th quantile (0 to 1, the
// nearest rank) of a list of figures; NaN for an empty one.
double medianOf (std::vector<double> values);
double percentileOf (std::vector<double> values, double p);

// Every missed note, condition by condition.
std::string formatMissedNotes (const HarnessResult& result);
} // namespace velmora::tunerbench
