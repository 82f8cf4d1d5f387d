#include "NoteTracker.h"

#include "core/tuner/TunerDisplay.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace velmora::analysis
{
namespace
{
constexpr int minNotesForDrift = 3;

// Points of one group: times and cents.
struct Series
{
    std::vector<double> x, y;
};

// The least-squares slope shared by all the series, each around its own means (so that groups
// with different offsets, heard at different times, do not make a slope of their own), times a
// span of time: how far the trend moves over it.
std::optional<double> trendOver (const std::vector<Series>& series, double span)
{
    double sxx = 0.0, sxy = 0.0;
    size_t points = 0;
    for (const auto& s : series)
    {
        if (s.x.size() < 2)
            continue;
        const double mx = std::accumulate (s.x.begin(), s.x.end(), 0.0) / (double) s.x.size();
        const double my = std::accumulate (s.y.begin(), s.y.end(), 0.0) / (double) s.y.size();
        for (size_t i = 0; i < s.x.size(); ++i)
        {
            sxx += (s.x[i] - mx) * (s.x[i] - mx);
            sxy += (s.x[i] - mx) * (s.y[i] - my);
            ++points;
        }
    }
    if (points < (size_t) minNotesForDrift || ! (sxx > 0.0))
        return std::nullopt;
    return sxy / sxx * span;
}

double middleOf (const SustainedNote& note) { return 0.5 * (note.startSeconds + note.endSeconds); }
} // namespace

double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    const auto mid = values.size() / 2;
    std::nth_element (values.begin(), values.begin() + (std::ptrdiff_t) mid, values.end());
    const double upper = values[mid];
    if (values.size() % 2 == 1)
        return upper;
    return 0.5 * (upper + *std::max_element (values.begin(), values.begin() + (std::ptrdiff_t) mid));
}

NoteTracker::NoteTracker (double referenceHz, double audioSeconds) : reference (referenceHz), lookBack (audioSeconds)
{
    cents.reserve ((size_t) maxStoredReadings);
}

void NoteTracker::add (double timeSeconds, const TunerReading& reading)
{
    const bool valid = reading.frequency > 0.0 && std::isfinite (reading.frequency) && reading.confidence > tunerMinConfidence;
    if (! valid)
    {
        closeNote();
        return;
    }

    // The note and cents as the tuner panel derives them.
    const double midi = 12.0 * std::log2 (reading.frequency / reference) + 69.0;
    const int note = (int) std::round (midi);
    if (note != currentNote)
    {
        closeNote();
        currentNote = note;
        firstTime = timeSeconds;
    }
    lastTime = timeSeconds;
    ++count;
    if ((int) cents.size() < maxStoredReadings)
        cents.push_back ((midi - note) * 100.0);
}

void NoteTracker::finish() { closeNote(); }

void NoteTracker::closeNote()
{
    if (currentNote >= 0 && count >= minReadings)
        found.push_back ({ std::max (0.0, firstTime - lookBack), lastTime, currentNote, median (cents), count });
    currentNote = -1;
    count = 0;
    cents.clear();
}

void summariseTuning (TuningReport& report)
{
    report.groups.clear();
    report.inTune = 0;
    report.medianCents.reset();
    report.driftCents.reset();
    if (report.notes.empty())
        return;

    std::map<int, std::vector<const SustainedNote*>> byNote;
    std::vector<double> all;
    for (const auto& note : report.notes)
    {
        byNote[note.midiNote].push_back (&note);
        all.push_back (note.cents);
        if (std::abs (note.cents) <= report.inTuneCents)
            ++report.inTune;
    }
    report.medianCents = median (all);

    // Drifts are given over the take's playing, from the first note to the last, for every group
    // alike. The whole instrument's is the trend within every group together, so that strings
    // tuned apart do not read as a drift.
    const double span = middleOf (report.notes.back()) - middleOf (report.notes.front());
    std::vector<Series> groups;
    for (const auto& [midi, notes] : byNote)
    {
        Series series;
        for (const auto* note : notes)
        {
            series.x.push_back (middleOf (*note));
            series.y.push_back (note->cents);
        }

        NoteGroup group;
        group.midiNote = midi;
        group.count = (int) notes.size();
        group.medianCents = median (series.y);
        group.driftCents = trendOver ({ series }, span);
        report.groups.push_back (group);
        groups.push_back (std::move (series));
    }
    report.driftCents = trendOver (groups, span);
}
} // namespace velmora::analysis
