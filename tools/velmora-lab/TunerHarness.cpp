/*
 * Scores the tuner against audio files whose notes are known. runHarness reads the truth file,
 * plays each file it lists through a new processor and collects the ticks, which carry the state
 * of the panel and, when published is set, a new reading. evaluate compares the ticks of a file
 * with its notes and adds to the counters of that file's condition, and the conditions are summed
 * into a total at the end. formatHarnessTable and formatMissedNotes turn the finished counters
 * into text. Truth times are in seconds, tick times in milliseconds and pitch errors in cents.
 */
#include "TunerHarness.h"

#include "AudioFiles.h"
#include "Interruption.h"
#include "OfflineRun.h"
#include "TunerMaterial.h"

#include "OfflinePlugin.h"
#include "dsp/tuner/TunerTracker.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <map>
#include <sstream>

namespace velmora::tunerbench
{
namespace
{
constexpr double attackSkip = 0.1;     // s of a note's start left out of the accuracy count
constexpr double releaseSkip = 0.1;    // s after a note end before the remains are judged
constexpr double changeDeadline = 0.4; // s
constexpr double maxCentsShown = 3.0;
constexpr double maxCentsNamed = 50.0; // the panel names the right note
constexpr double lockHold = 0.5;       // s a lock must hold (or to the note's end)

} // namespace

// Works on its own copy, as it has to sort. An empty list gives NaN, which the tables print as a
// dash, and an even count gives the mean of the middle two.
double medianOf (std::vector<double> v)
{
    if (v.empty())
        return std::nan ("");
    std::sort (v.begin(), v.end());
    const size_t middle = v.size() / 2;
    return v.size() % 2 == 1 ? v[middle] : 0.5 * (v[middle - 1] + v[middle]);
}

// Picks a value from the sorted list without interpolating: for p = 0.9, 20 values give index 18,
// the second largest, and 10 values give index 9, the largest. The cap keeps p = 1 inside the
// list.
double percentileOf (std::vector<double> v, double p)
{
    if (v.empty())
        return std::nan ("");
    std::sort (v.begin(), v.end());
    return v[std::min (v.size() - 1, (size_t) (p * (double) v.size()))];
}

namespace
{
double median (const std::vector<double>& v) { return medianOf (v); }
double percentile (const std::vector<double>& v, double p) { return percentileOf (v, p); }

std::string percent (int part, int whole)
{
    std::ostringstream s;
    s << std::fixed << std::setprecision (1);
    // A dash keeps "no cases at all" apart from a real 0.0.
    if (whole == 0)
        s << "-";
    else
        s << 100.0 * part / whole;
    return s.str();
}

std::string seconds (double v)
{
    std::ostringstream s;
    s << std::fixed << std::setprecision (2);
    if (std::isnan (v))
        s << "-";
    else
        s << v;
    return s.str();
}

// How far what the panel shows lies from a note, in cents (the note it names and its deviation).
double centsShownFrom (const TunerDisplay& display, double midi)
{
    // For a note at 40.25 the panel should name 40 and show +25 cents. If it shows +24, this gives
    // -25 + 24 = -1. A wrong name adds 100 cents per semitone.
    return (display.lastNote - midi) * 100.0 + display.cents;
}

// The noise of one reading: the spread of successive differences over sqrt 2, so that a slow
// drift of the note itself hardly counts.
double successiveDifferenceNoise (const std::vector<double>& cents)
{
    // Three readings give two differences, the fewest for which the division by n - 1 below works.
    if (cents.size() < 3)
        return std::nan ("");
    double sum = 0.0, sumSquares = 0.0;
    for (size_t i = 1; i < cents.size(); ++i)
    {
        const double d = cents[i] - cents[i - 1];
        sum += d;
        sumSquares += d * d;
    }
    const double n = (double) (cents.size() - 1);
    // Taking off the mean difference removes an even drift. A difference of two independent
    // readings has twice the variance of one, hence the halving below. Readings of 0, 1, 0, 1
    // cents differ by 1, -1, 1, which gives a variance of 1.33 and a noise of 0.82 cents. The max
    // catches a tiny negative result from rounding.
    const double variance = std::max (0.0, (sumSquares - sum * sum / n) / (n - 1.0));
    return std::sqrt (variance / 2.0);
}

bool isValid (const TunerReading& r)
{
    // A reading that fails here counts as no pitch throughout the scoring; a confidence exactly at
    // the limit fails too.
    return r.frequency > 0.0 && std::isfinite (r.frequency) && r.confidence > tunerMinConfidence;
}

struct FileTruth
{
    std::string condition;
    std::vector<NoteSegment> notes;
};

// One line describes one note, and a file may have several. The map sorts by name, so order keeps
// the names as they first appear, and the run follows that. The first malformed line stops the
// reading with false, and what was read before it stays in files and order.
bool readTruth (const juce::File& truthFile, std::map<std::string, FileTruth>& files, std::vector<std::string>& order,
                juce::String& error)
{
    juce::StringArray lines;
    truthFile.readLines (lines);
    lines.removeEmptyStrings();
    // Only the start is compared, so a header with the optional sixth column passes as well.
    if (lines.isEmpty() || ! lines[0].startsWith ("file,condition,start_s,end_s,hz"))
    {
        error = truthFile.getFullPathName() + " is not a truth file (header file,condition,start_s,end_s,hz)";
        return false;
    }

    for (int i = 1; i < lines.size(); ++i)
    {
        juce::StringArray f;
        f.addTokens (lines[i], ",", "");
        // A pitch of 0 is accepted and marks a span in which nothing is played. A negative pitch
        // is refused, and so is a span that does not end after its start.
        if ((f.size() != 5 && f.size() != 6) || f[4].getDoubleValue() < 0.0 || f[3].getDoubleValue() <= f[2].getDoubleValue())
        {
            error = "line " + juce::String (i + 1) + " of " + truthFile.getFileName() + " is not file,condition,start_s,end_s,hz";
            return false;
        }
        const auto name = f[0].toStdString();
        if (files.find (name) == files.end())
            order.push_back (name);
        auto& file = files[name];
        file.condition = f[1].toStdString();
        // Without a sixth column a note counts as steady; a 0 there marks one whose own pitch
        // wanders.
        file.notes.push_back ({ f[2].getDoubleValue(), f[3].getDoubleValue(), f[4].getDoubleValue(), f.size() < 6 || f[5].getIntValue() != 0 });
    }

    // evaluate finds string changes and the rests between notes by looking at neighbours, so the
    // notes must be in time order.
    for (auto& [name, file] : files)
        std::sort (file.notes.begin(), file.notes.end(), [] (const auto& a, const auto& b) { return a.start < b.start; });
    return true;
}

// Goes through the notes of one file and scans all its ticks for each. A span with no pitch is
// checked for false readings only. A played note is scored while it sounds, then filed under the
// outcomes that apply, and last the rest after it is checked, unless another note follows at once.
// Everything is added to stats, which can already hold other files of the same condition.
void evaluate (const std::string& fileName, const std::vector<cli::TunerTick>& ticks, const FileTruth& truth, double windowSeconds,
               double lengthSeconds, double referenceHz, ConditionStats& stats)
{
    const auto& notes = truth.notes;
    const bool chords = truth.condition == "chord";
    // Looks only at ticks without a new reading, and counts how many of them still show a note as
    // playing.
    const auto countLate = [&] (double from, double to)
    {
        for (const auto& tick : ticks)
        {
            const double t = tick.timeMs / 1000.0;
            if (t >= from && t < to && ! tick.published)
            {
                ++stats.lateTicks;
                if (tick.display.tracking)
                    ++stats.lateTracking;
            }
        }
    };

    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto& note = notes[i];
        // Less than 50 ms from one note's end to the next one's start is a string change. An
        // overlap gives a negative gap and counts as one too.
        const bool isChange = i > 0 && note.start - notes[i - 1].end < 0.05;
        const bool followedByChange = i + 1 < notes.size() && notes[i + 1].start - note.end < 0.05;
        // The rest after the last note runs to the end of the file.
        const double nextStart = i + 1 < notes.size() ? notes[i + 1].start : lengthSeconds;

        if (note.hz <= 0.0) // nothing played: whatever sounds is interference or the floor
        {
            for (const auto& tick : ticks)
            {
                const double t = tick.timeMs / 1000.0;
                // A reading covers the windowSeconds before its tick, so waiting one full window
                // keeps the sound of the previous note out of it.
                if (tick.published && t >= note.start + windowSeconds && t < note.end)
                {
                    ++stats.afterReadings;
                    if (isValid (tick.reading))
                        ++stats.afterTracking;
                }
            }
            countLate (note.start + 0.5, note.end);
            continue;
        }

        if (chords)
        {
            ++stats.chords;
            for (const auto& tick : ticks)
            {
                const double t = tick.timeMs / 1000.0;
                if (tick.published && t >= note.start && t < note.end && isValid (tick.reading))
                {
                    ++stats.chordReadings;
                    // The truth pitch of a chord is that of its lowest string, so a reading more
                    // than 50 cents below it matches none of the strings.
                    if (1200.0 * std::log2 (tick.reading.frequency / note.hz) < -50.0)
                        ++stats.chordBelowLowest;
                }
            }
        }

        // The note number with its fraction: with a reference of 440 Hz, 110 Hz gives 45 and a
        // pitch 25 cents higher gives 45.25.
        const double midi = 12.0 * std::log2 (note.hz / referenceHz) + 69.0;
        if (! chords)
            ++stats.notes;

        // Times count from the note's start, and -1 means it has not happened yet.
        double shownAt = -1.0, namedAt = -1.0, lockedAt = -1.0;
        bool shownAtDeadline = false, namedAtDeadline = false, deadlineSeen = false;
        std::vector<double> readingCents;
        std::vector<double> errors;
        int octaves = 0, others = 0, none = 0, counted = 0;
        bool readAtAll = false;
        for (const auto& tick : ticks)
        {
            if (chords)
                break;
            const double t = tick.timeMs / 1000.0;
            if (t < note.start || t >= note.end)
                continue;

            const double shownOff = std::abs (centsShownFrom (tick.display, midi));
            const bool right = tick.display.tracking && shownOff <= maxCentsShown;
            const bool named = tick.display.tracking && shownOff <= maxCentsNamed;
            if (named && namedAt < 0.0)
                namedAt = t - note.start;
            // The first right tick sets a candidate, and a wrong one within 0.5 s of it clears it.
            // Right at 0.20 s and wrong at 0.50 s starts over; right again from 0.60 to 1.10 s
            // locks at 0.60 s, and a miss at 1.30 s no longer undoes it. A candidate still
            // standing when the note ends counts as well.
            if (right && (lockedAt < 0.0 || t - note.start - lockedAt < lockHold))
            {
                if (lockedAt < 0.0)
                    lockedAt = t - note.start;
            }
            else if (lockedAt >= 0.0 && t - note.start - lockedAt < lockHold)
                lockedAt = -1.0; // it did not hold
            if (right && shownAt < 0.0)
                shownAt = t - note.start;
            // The first tick at or after 0.4 s decides alone. A note that was right earlier but is
            // wrong at this tick has missed the deadline.
            if (! deadlineSeen && t >= note.start + changeDeadline)
            {
                deadlineSeen = true;
                shownAtDeadline = right;
                namedAtDeadline = named;
            }

            // Accepts readings whose window still contains the attack. Further down this separates
            // a note that faded early from one never read.
            if (tick.published && isValid (tick.reading))
                readAtAll = true;
            // The start of the window has to be past the attack, not just its end: with a window
            // of 0.2 s, the first reading to count would come 0.3 s after the pluck.
            if (tick.published && t - windowSeconds >= note.start + attackSkip)
            {
                ++stats.readings;
                ++counted;
                if (! isValid (tick.reading))
                {
                    ++stats.noPitch;
                    ++none;
                    continue;
                }
                const double err = 1200.0 * std::log2 (tick.reading.frequency / note.hz);
                errors.push_back (err);
                readingCents.push_back (err);
                if (std::abs (err) <= 1.0)
                    ++stats.within1;
                if (std::abs (err) <= 3.0)
                    ++stats.within3;
                else if (std::abs (err) > 50.0)
                {
                    bool octave = false;
                    // These are the intervals to 2, 3, 4, 5 and 6 times the frequency; 1200 * log2
                    // (3) is 1901.96. The absolute value covers the same ratios downwards. A note
                    // of 82.4 Hz read as 164.8 Hz is 1200 cents off and counts as an octave error.
                    for (double interval : { 1200.0, 1901.96, 2400.0, 2786.31, 3101.96 })
                        octave = octave || std::abs (std::abs (err) - interval) < 50.0;
                    ++(octave ? stats.octaveErrors : stats.otherErrors);
                    // Counted a second time for this note alone, for its entry in the list of
                    // missed notes.
                    ++(octave ? octaves : others);
                }
            }
        }

        // Naming the note only takes 50 cents, so wandering notes are included here, unlike in the
        // count of changes shown within 3 cents below.
        if (isChange && ! chords)
        {
            ++stats.changesNamed;
            if (namedAtDeadline)
                ++stats.changesNamedBy04;
            if (namedAt < 0.0)
                ++stats.changesNeverNamed;
        }
        if (! chords && note.steady)
        {
            if (lockedAt < 0.0)
                ++stats.notesNeverLocked;
            else
                stats.lockTimes.push_back (lockedAt);
            // One value for each note, so a long note weighs no more than a short one in the
            // table's median.
            const double noise = successiveDifferenceNoise (readingCents);
            if (! std::isnan (noise))
                stats.jitter.push_back (noise);
        }

        // Steady changes and notes after a rest are kept in separate lists, because after a change
        // the panel first has to let go of the old note.
        if (chords || (isChange && ! note.steady))
        {
            // A chord has no single pitch; a recorded note whose own pitch wanders from its
            // attack on has no one place to be shown at in time.
        }
        else if (isChange)
        {
            ++stats.changes;
            if (shownAtDeadline)
                ++stats.changesShownBy04;
            if (shownAt < 0.0)
                ++stats.changesNeverShown;
            else
                stats.changeShown.push_back (shownAt);
        }
        else if (shownAt < 0.0)
            ++stats.neverShown;
        else
            stats.firstShown.push_back (shownAt);

        if (! chords)
        {
            const double medianError = median (errors); // NaN when there is none
            const bool medianOff = ! errors.empty() && note.steady && std::abs (medianError) > 1.0;
            // The first case that fits wins, so a note is counted once at most. A steady note
            // whose median is more than 1 cent off gets no counter here, but it does get an entry
            // in the missed list below.
            if (errors.empty())
                ++(readAtAll ? stats.notesFaded : stats.notesUnread);
            else if (! note.steady)
                ++stats.notesWandering;
            else if (! medianOff)
                ++stats.notesWithin1;

            std::ostringstream missed;
            if (octaves > 0)
                missed << " octave " << octaves << "/" << counted;
            if (others > 0)
                missed << " wrong " << others << "/" << counted;
            if (errors.empty() && ! readAtAll)
                missed << " unread (no pitch " << none << "/" << counted << ")";
            else if (medianOff)
                missed << " median " << std::fixed << std::setprecision (2) << medianError << " c";
            if (isChange && note.steady && ! shownAtDeadline)
                missed << " change shown " << (shownAt < 0.0 ? std::string ("never") : seconds (shownAt) + " s");
            // Notes with nothing to report are left out. An entry reads like "timgm-clean-1.wav
            // 0.60 s 82.41 Hz: octave 3/40", where 40 is the number of readings counted for the
            // note.
            if (! missed.str().empty())
            {
                std::ostringstream entry;
                entry << fileName << " " << std::fixed << std::setprecision (2) << note.start << " s " << note.hz << " Hz:" << missed.str();
                stats.missedNotes.push_back (entry.str());
            }
        }

        // The next string sounds already, so there is no rest in which to look for remains. Chords
        // do go on from here.
        if (followedByChange)
            continue;

        // What remains after the note.
        ++stats.noteEnds;
        countLate (note.end + 0.5, nextStart);
        bool judged = false;
        for (const auto& tick : ticks)
        {
            const double t = tick.timeMs / 1000.0;
            if (t >= nextStart)
                break;
            // Again the whole window must lie after the end of the note, plus 0.1 s for its
            // release, or the reading would still contain the note itself.
            if (tick.published && t - windowSeconds >= note.end + releaseSkip)
            {
                ++stats.afterReadings;
                if (isValid (tick.reading))
                    ++stats.afterTracking;
            }
            // The first tick at least 1 s after the end decides, once per note. If the next note
            // starts sooner, the loop has ended and nothing is added.
            if (! judged && t >= note.end + 1.0)
            {
                judged = true;
                if (tick.display.tracking)
                    ++stats.stillTrackingAfter1s;
            }
        }
    }
}

} // namespace

// A counter added to the struct must be added here too, or the total row leaves it out. Lists are
// joined rather than averaged, so the total's medians are taken over all notes and not over the
// medians of the conditions. The condition name stays as it is.
void ConditionStats::add (const ConditionStats& o)
{
    notes += o.notes;
    readings += o.readings;
    within1 += o.within1;
    within3 += o.within3;
    octaveErrors += o.octaveErrors;
    otherErrors += o.otherErrors;
    noPitch += o.noPitch;
    firstShown.insert (firstShown.end(), o.firstShown.begin(), o.firstShown.end());
    neverShown += o.neverShown;
    afterReadings += o.afterReadings;
    afterTracking += o.afterTracking;
    noteEnds += o.noteEnds;
    stillTrackingAfter1s += o.stillTrackingAfter1s;
    changes += o.changes;
    changesShownBy04 += o.changesShownBy04;
    changesNeverShown += o.changesNeverShown;
    changeShown.insert (changeShown.end(), o.changeShown.begin(), o.changeShown.end());
    changesNamed += o.changesNamed;
    changesNamedBy04 += o.changesNamedBy04;
    changesNeverNamed += o.changesNeverNamed;
    lockTimes.insert (lockTimes.end(), o.lockTimes.begin(), o.lockTimes.end());
    notesNeverLocked += o.notesNeverLocked;
    jitter.insert (jitter.end(), o.jitter.begin(), o.jitter.end());
    notesWithin1 += o.notesWithin1;
    notesUnread += o.notesUnread;
    notesWandering += o.notesWandering;
    notesFaded += o.notesFaded;
    lateTicks += o.lateTicks;
    lateTracking += o.lateTracking;
    chords += o.chords;
    chordReadings += o.chordReadings;
    chordBelowLowest += o.chordBelowLowest;
    missedNotes.insert (missedNotes.end(), o.missedNotes.begin(), o.missedNotes.end());
}

bool runHarness (const juce::File& truthFile, double referenceHz, HarnessResult& result, juce::String& error,
                 const std::function<void (int, int)>& progress, const std::string& onlyPrefix)
{
    std::map<std::string, FileTruth> files;
    std::vector<std::string> order;
    if (! readTruth (truthFile, files, order, error))
        return false;
    // Looking backwards from position 0 can only match at the very start, so this tests for the
    // prefix without searching the rest of the name. An empty prefix matches every name and keeps
    // all files.
    order.erase (std::remove_if (order.begin(), order.end(), [&onlyPrefix] (const std::string& name) { return name.rfind (onlyPrefix, 0) != 0; }),
                 order.end());
    if (order.empty())
    {
        error = "no file in " + truthFile.getFileName() + " starts with \"" + onlyPrefix + "\"";
        return false;
    }

    std::map<std::string, size_t> conditionIndex;
    int done = 0;
    for (const auto& name : order)
    {
        const auto& truth = files[name];
        // Names in the truth file are relative to the folder that holds it.
        auto reader = cli::openAudioFile (truthFile.getParentDirectory().getChildFile (name), error);
        if (reader == nullptr)
            return false;

        // A new processor for each file, so that nothing the tuner learned from one file reaches
        // the scores of the next.
        cli::OfflinePlugin processor;
        if (! processor.prepareForFile ((int) reader->numChannels, reader->sampleRate))
        {
            error = name + ": the processor refused the file's channel layout";
            return false;
        }
        // The analysis window is a fixed number of samples at this rate, so its length in seconds
        // follows from it and not from the file's own rate.
        const double captureRate = processor.getTunerCapture().getSampleRate();

        std::vector<cli::TunerTick> ticks;
        const bool ran = cli::runTunerOffline (processor, *reader, referenceHz,
                                               [&ticks] (const cli::TunerTick& tick) { ticks.push_back (tick); }, {},
                                               [] (juce::AudioBuffer<float>&, juce::int64) { return ! cli::interruptRequested(); });
        // Checked before ran, because an interruption also makes the callback above stop the run
        // and would otherwise be reported as unreadable audio.
        if (cli::interruptRequested())
        {
            error = "interrupted";
            return false;
        }
        if (! ran)
        {
            error = "cannot read the audio data of " + name;
            return false;
        }

        // Rows appear in the order in which their conditions are first met. The index is taken
        // from the current size before the new entry is added.
        if (conditionIndex.find (truth.condition) == conditionIndex.end())
        {
            conditionIndex[truth.condition] = result.conditions.size();
            result.conditions.push_back ({});
            result.conditions.back().condition = truth.condition;
        }
        evaluate (name, ticks, truth, TunerTracker::windowSize / captureRate, (double) reader->lengthInSamples / reader->sampleRate,
                  referenceHz, result.conditions[conditionIndex[truth.condition]]);

        if (progress)
            progress (++done, (int) order.size());
    }

    // Rebuilt from the conditions, which are appended to and not cleared, so a result that already
    // holds conditions would bring them into this total.
    result.total = {};
    result.total.condition = "all";
    for (const auto& c : result.conditions)
        result.total.add (c);
    return true;
}

std::string formatHarnessTable (const HarnessResult& result)
{
    std::ostringstream s;
    const auto row = [&s] (const std::vector<std::string>& cells)
    {
        // One width per column. A row with more cells than widths would read past the array, so a
        // new column needs an entry here, in the header row and in line.
        const int widths[] = { 15, 5, 8, 6, 6, 4, 5, 6, 6, 6, 6, 7, 6, 7, 8, 7, 6, 6, 7 };
        for (size_t i = 0; i < cells.size(); ++i)
            s << (i == 0 ? std::left : std::right) << std::setw (widths[i]) << cells[i] << (i + 1 < cells.size() ? " " : "");
        s << '\n';
    };

    row ({ "condition", "notes", "readings", "<=1c%", "<=3c%", "oct", "wrong", "none%", "n<=1c%", "unread", "first_s", "first90",
           "after%", "late%", "track1s", "chg<=.4%", "chg_med", "never%", "chd_low" });
    auto line = [&] (const ConditionStats& c)
    {
        // The share of notes within 1 cent leaves out those that could not be judged: of 20 notes
        // with 1 unread, 2 wandering and 1 faded, 12 good ones give 12 of 16, or 75.0.
        row ({ c.condition, std::to_string (c.notes), std::to_string (c.readings), percent (c.within1, c.readings),
               percent (c.within3, c.readings), std::to_string (c.octaveErrors), std::to_string (c.otherErrors),
               percent (c.noPitch, c.readings), percent (c.notesWithin1, c.notes - c.notesUnread - c.notesWandering - c.notesFaded), std::to_string (c.notesUnread),
               seconds (median (c.firstShown)), seconds (percentile (c.firstShown, 0.9)),
               percent (c.afterTracking, c.afterReadings), percent (c.lateTracking, c.lateTicks),
               percent (c.stillTrackingAfter1s, c.noteEnds), percent (c.changesShownBy04, c.changes), seconds (median (c.changeShown)),
               percent (c.changesNeverShown, c.changes), c.chords == 0 ? "-" : std::to_string (c.chordBelowLowest) + "/" + std::to_string (c.chordReadings) });
    };
    for (const auto& c : result.conditions)
        line (c);
    line (result.total);

    // How fast a note settles, how still it stands and whether the next string is named.
    s << '\n';
    const auto row2 = [&s] (const std::vector<std::string>& cells)
    {
        // As in the first table, the widths, the header row and line2 must have the same number of
        // columns.
        const int widths[] = { 15, 6, 6, 8, 7, 6, 9, 8 };
        for (size_t i = 0; i < cells.size(); ++i)
            s << (i == 0 ? std::left : std::right) << std::setw (widths[i]) << cells[i] << (i + 1 < cells.size() ? " " : "");
        s << '\n';
    };
    row2 ({ "condition", "lock_s", "lock90", "unlocked", "jit_med", "jit95", "named.4%", "unnamed" });
    const auto cents = [] (double v)
    {
        std::ostringstream c;
        // Three decimals, because jitter can be far smaller than the two decimals of seconds would
        // show.
        c << std::fixed << std::setprecision (3);
        if (std::isnan (v))
            c << "-";
        else
            c << v;
        return c.str();
    };
    const auto line2 = [&] (const ConditionStats& c)
    {
        row2 ({ c.condition, seconds (median (c.lockTimes)), seconds (percentile (c.lockTimes, 0.9)), std::to_string (c.notesNeverLocked),
                cents (median (c.jitter)), cents (percentile (c.jitter, 0.95)), percent (c.changesNamedBy04, c.changesNamed),
                c.changesNamed == 0 ? "-" : std::to_string (c.changesNeverNamed) });
    };
    for (const auto& c : result.conditions)
        line2 (c);
    line2 (result.total);

    s << "\n<=1c%, <=3c%: readings within 1 and 3 cents of the note (whole window inside the note, past its attack);\n"
         "oct: octave or twelfth errors; wrong: other errors beyond 3 cents; none%: no pitch;\n"
         "n<=1c%: steady notes whose median reading is within 1 cent (a recorded note whose own pitch wanders by more is left\n"
         "out, as is one read only during its attack, faded before a window past it was full); unread: notes with no\n"
         "reading at all;\n"
         "first_s, first90: median and 90th percentile seconds from a note's start until the panel shows it within 3 cents;\n"
         "after%: readings that still track after a note has ended (or with no note at all); late%: panel refreshes\n"
         "showing TRACKING from 0.5 s after a note's end; track1s: % of note ends still TRACKING 1 s later;\n"
         "chg<=.4%: string changes shown within 3 cents 0.4 s after the change; chg_med: median seconds; never%: not shown before\n"
         "the note ends; chd_low: readings below a strummed chord's lowest string / all readings during chords;\n"
         "lock_s, lock90: median and 90th percentile seconds from a steady note's pluck until the panel shows it within 3 cents\n"
         "and keeps it there for 0.5 s (or to the note's end); unlocked: steady notes never locked;\n"
         "jit_med, jit95: reading noise of steady notes in cents (standard deviation of successive readings' differences over\n"
         "sqrt 2), median and 95th percentile over notes; named.4%: string changes (steady or not) whose new note the panel\n"
         "names within 50 cents 0.4 s after the change; unnamed: changes never named before the note ends.\n";
    return s.str();
}

std::string formatMissedNotes (const HarnessResult& result)
{
    std::ostringstream s;
    // Goes through the conditions only, since total holds the same entries again and would list
    // each of them twice.
    for (const auto& c : result.conditions)
        for (const auto& note : c.missedNotes)
            s << c.condition << " " << note << '\n';
    return s.str();
}
} // namespace velmora::tunerbench
