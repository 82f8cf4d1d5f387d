#pragma once

#include "TakeReport.h"

#include "core/tuner/TunerReading.h"

#include <vector>

// Sustained notes from the tuner's readings through a take. Consecutive valid readings of the
// same note make one sustained note once there are minReadings of them; its deviation is the
// median of theirs, so a sharp attack or a last wobble does not move it.
namespace velmora::analysis
{
class NoteTracker
{
public:
    static constexpr int minReadings = 4;        // about a third of a second of readings at 12 kHz capture
    static constexpr int maxStoredReadings = 1024; // per note; a longer note's median uses its first ones

    // audioSeconds: how much audio before a reading's time the detector listens to (the newest
    // half of the tuner's window), so that a note's start is placed where its audio begins.
    NoteTracker (double referenceHz, double audioSeconds);

    // Readings in time order; timeSeconds is when the reading was published, in audio time.
    void add (double timeSeconds, const TunerReading& reading);
    void finish();

    const std::vector<SustainedNote>& notes() const noexcept { return found; }

private:
    void closeNote();

    double reference, lookBack;
    int currentNote = -1;
    double firstTime = 0.0, lastTime = 0.0;
    int count = 0;
    std::vector<double> cents;
    std::vector<SustainedNote> found;
};

// The groups, the overall median and the drifts of a set of notes (in time order).
void summariseTuning (TuningReport& report);

double median (std::vector<double> values);
} // namespace velmora::analysis
