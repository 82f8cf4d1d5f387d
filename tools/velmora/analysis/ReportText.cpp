/*
 * Turns a finished TakeReport into text, either as a sectioned page for one take or as one row of
 * a table for many. formatReportText writes a heading line and then passes a single string stream
 * through the section writers for level, noise, suggestions and tuning, which append to it in that
 * order. No audio is read here: an empty optional or list in the report selects the wording for a
 * missing result. The small helpers at the top settle decimals, signs and units, so the sections
 * print their numbers alike.
 */
#include "ReportWriters.h"
#include "TableCell.h"

#include "TakeAnalyser.h"

#include "core/tuner/TunerDisplay.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace velmora::analysis
{
namespace
{
std::string fixed (double value, int decimals, bool sign = false)
{
    // A value that rounds to zero prints as 0, not -0.
    const double scale = std::pow (10.0, decimals);
    // The limit is half a unit of the last decimal: with one decimal, -0.04 scales to 0.4 and
    // becomes 0.0, while -0.06 scales to 0.6 and prints as -0.1. This has to come before the sign
    // is chosen, or a signed -0.04 would get no plus.
    if (std::abs (value) * scale < 0.5)
        value = 0.0;
    std::ostringstream s;
    s << std::fixed << std::setprecision (decimals) << (sign && value >= 0.0 ? "+" : "") << value;
    return s.str();
}

std::string dbfs (double linear)
{
    // Takes a linear amplitude, so 0.5 gives -6.02 dBFS. Zero has no finite logarithm and is
    // written as -inf.
    return linear > 0.0 ? fixed (20.0 * std::log10 (linear), 2) + " dBFS" : std::string ("-inf dBFS");
}

std::string plural (std::int64_t n, const char* one, const char* many)
{
    return std::to_string (n) + " " + (n == 1 ? one : many);
}

// Unlike dbfs, this takes a value already in dB, and it prints a dash when there is none.
std::string level (const std::optional<double>& db) { return db ? fixed (*db, 1) + " dBFS" : std::string ("-"); }

void writeLevel (std::ostringstream& s, const TakeReport& r)
{
    const auto& level = r.level;
    s << "Level\n"
      << "  sample peak         " << dbfs (level.samplePeak) << "\n"
      << "  inter-sample peak   " << dbfs (level.interSamplePeak) << "  (4x oversampled)\n";
    if (level.nonFiniteSamples > 0)
        s << "  not numbers         " << plural (level.nonFiniteSamples, "sample is", "samples are")
          << " NaN or infinity, the first at " << clockText (level.firstNonFiniteSeconds) << " on channel "
          << level.firstNonFiniteChannel + 1 << "; Velmora takes them as silence\n";
    if (level.overFullScaleSamples > 0)
        s << "  over full scale     " << plural (level.overFullScaleSamples, "sample", "samples") << ", peak "
          << dbfs (level.overFullScalePeak) << ": not clipped in this floating-point file, but they will clip when it"
          << " is converted to fixed point (lower its level first)\n";
    if (level.clippedRuns == 0)
    {
        s << "  clipping            none (no run of 3 or more samples at full scale)\n";
        return;
    }
    s << "  clipping            " << plural (level.passageCount, "passage", "passages") << ", "
      << plural (level.clippedRuns, "run", "runs") << " of 3 or more samples at full scale, "
      << plural (level.clippedSamples, "sample", "samples") << "\n";
    for (const auto& p : level.passages)
        s << "    " << clockText (p.startSeconds) << " - " << clockText (p.endSeconds) << "   "
          << plural (p.runs, "run", "runs") << ", " << plural (p.samples, "sample", "samples") << "\n";
    // passageCount may be larger than the list: with 25 counted and 20 listed, this line reports 5
    // more. The cast keeps the comparison and the subtraction signed.
    if (level.passageCount > (std::int64_t) level.passages.size())
        s << "    ... and " << level.passageCount - (std::int64_t) level.passages.size() << " more\n";
}

// Which channels were measured, and the offsets that were taken out first.
void writeChannels (std::ostringstream& s, const TakeReport& r)
{
    const auto& use = r.channelUse;
    if (use.analysed.size() < use.dcOffsets.size())
    {
        s << "  channels            the instrument is on channel " << use.tunedChannel + 1 << "; ";
        for (size_t c = 0; c < use.rmsDbfs.size(); ++c)
        {
            if (std::find (use.analysed.begin(), use.analysed.end(), (int) c) != use.analysed.end())
                continue;
            // Both levels are in dB, so they are subtracted: -20 on the tuned channel and -45 here
            // gives 25 dB quieter. A level that is not finite must stay out of the subtraction and
            // is worded as silence.
            s << "channel " << c + 1
              << (std::isfinite (use.rmsDbfs[c]) ? " is " + fixed (use.rmsDbfs[(size_t) use.tunedChannel] - use.rmsDbfs[c], 0) + " dB quieter"
                                                 : std::string (" is silent"));
        }
        s << ", so the floor, hum and tuning are read from channel " << use.tunedChannel + 1 << "\n";
    }
    // The linear figure keeps the offset's sign, but dbfs needs the magnitude, since it writes
    // -inf for negative input.
    for (size_t c = 0; c < use.dcOffsets.size(); ++c)
        if (std::abs (use.dcOffsets[c]) >= reportedDcOffset)
            s << "  DC offset           " << fixed (use.dcOffsets[c], 4, true) << " (" << dbfs (std::abs (use.dcOffsets[c]))
              << ") on channel " << c + 1 << "; the floor and hum are measured without it\n";
}

void writeNoise (std::ostringstream& s, const TakeReport& r)
{
    const auto& noise = r.noise;
    s << "\nNoise\n";
    writeChannels (s, r);
    if (! noise.floorDbfs)
        s << "  floor               none: no 50 ms window of sound ("
          << (r.level.nonFiniteSamples > 0 ? "digital silence, samples that are not numbers" : "digital silence")
          << ", or a shorter take)\n";
    else
        s << "  floor               " << level (noise.floorDbfs) << " RMS, peaks " << level (noise.floorPeakDbfs)
          << "  (the quietest 10% of 50 ms windows)\n";
    if (noise.playingDbfs)
        s << "  playing             " << level (noise.playingDbfs) << " RMS, peaks " << level (noise.playingPeakDbfs)
          << "  (median of the windows 15 dB over the floor)\n";
    if (noise.silentSeconds > 0.0)
        s << "  digital silence     " << fixed (noise.silentSeconds, 2) << " s, left out of the floor\n";

    // hum is dereferenced below, so the section has to end here when it is empty.
    if (! noise.hum)
    {
        s << "  mains hum           none stands out between the notes\n";
        return;
    }
    const auto& hum = *noise.hum;
    s << "  mains hum           " << fixed (hum.fundamentalHz, 1) << " Hz (" << fixed (hum.mainsHz, 0) << " Hz mains), "
      << fixed (hum.levelDbfs, 1) << " dBFS RMS, heard alone for " << fixed (hum.secondsHeard, 1) << " s\n"
      << "    harmonics         ";
    // The unit is written once, after the last harmonic; the second harmonic of a 50 Hz hum reads
    // like 2x 100.0 Hz -78.0.
    for (size_t i = 0; i < hum.harmonics.size(); ++i)
    {
        const auto& h = hum.harmonics[i];
        s << (i == 0 ? "" : ", ") << h.number << "x " << fixed (h.hz, 1) << " Hz " << fixed (h.levelDbfs, 1);
    }
    s << " dBFS\n";
}

void writeSuggestions (std::ostringstream& s, const TakeReport& r)
{
    s << "\nSuggested settings\n";
    if (! r.suggestions.empty())
        s << "  " << processArguments (r) << "\n";
    for (const auto& suggestion : r.suggestions)
    {
        const auto setting = suggestion.id + "=" + suggestion.value;
        // Name and value are joined first so that the width of 18 covers the pair. std::left would
        // stay in force on the shared stream, hence the return to std::right.
        s << "  " << std::left << std::setw (18) << setting << std::right << suggestion.reason << "\n";
    }
    for (const auto& why : r.notSuggested)
        s << "  no " << why << "\n";
}

void writeTuning (std::ostringstream& s, const TakeReport& r)
{
    const auto& t = r.tuning;
    s << "\nTuning  (A4 = " << fixed (t.referenceHz, 1) << " Hz; in tune = within " << fixed (t.inTuneCents, 0) << " cents)\n";
    // This return also protects the dereference of medianCents below, which has no check of its
    // own: a report with notes must have it set.
    if (t.notes.empty())
    {
        s << "  no sustained note found\n";
        return;
    }

    s << "  " << plural ((std::int64_t) t.notes.size(), "sustained note", "sustained notes") << ", " << t.inTune
      << " in tune, median " << fixed (*t.medianCents, 1, true) << " cents";
    if (t.driftCents)
        s << ", the instrument drifting " << fixed (*t.driftCents, 1, true) << " cents over the take";
    s << "\n";

    for (const auto& g : t.groups)
    {
        s << "  " << noteName (g.midiNote).toStdString() << ": " << plural (g.count, "note", "notes") << ", "
          << fixed (g.medianCents, 1, true) << " cents median";
        if (g.driftCents)
            s << ", drifting " << fixed (*g.driftCents, 1, true) << " cents over the take";
        s << "\n";
    }

    s << "\n  start      end        note  cents  readings\n";
    // setw applies to the next item alone and is repeated for each column, while left and right
    // persist. The widths 11, 11, 6 and 5 match the spacing of the heading line above.
    for (const auto& n : t.notes)
        s << "  " << std::left << std::setw (11) << clockText (n.startSeconds) << std::setw (11) << clockText (n.endSeconds)
          << std::setw (6) << noteName (n.midiNote).toStdString() << std::right << std::setw (5)
          << fixed (n.cents, 1, true) << "  " << std::setw (8) << n.readings << "\n";
}
} // namespace

std::string clockText (double seconds)
{
    // Rounding to whole hundredths before the split lets the carry reach the minutes: 59.999 s
    // becomes 6000 and prints as 1:00.00, not 0:60.00. Negative times count as zero.
    const auto hundredths = (long long) std::llround (std::max (0.0, seconds) * 100.0);
    std::ostringstream s;
    // Minutes are not wrapped into hours, so 3600 s prints as 60:00.00. The zero fill persists,
    // but the width has to be set again for the hundredths.
    s << hundredths / 6000 << ':' << std::setw (2) << std::setfill ('0') << (hundredths / 100) % 60 << '.' << std::setw (2)
      << hundredths % 100;
    return s.str();
}

std::string processArguments (const TakeReport& report)
{
    std::string text;
    for (const auto& suggestion : report.suggestions)
    {
        const auto setting = suggestion.id + "=" + suggestion.value;
        const bool quote = setting.find_first_of (" \"'$`\\*?") != std::string::npos;
        // The space goes before each argument but the first, as in --set threshold=-60.0 --set
        // lowHz=58. Without suggestions the result is an empty string.
        text += (text.empty() ? "" : " ") + std::string ("--set ") + (quote ? "\"" + setting + "\"" : setting);
    }
    return text;
}

std::string formatTableHeader()
{
    std::ostringstream s;
    // These widths must stay equal to those in formatTableRow, or the headings no longer stand
    // over their columns. The last column is not padded.
    s << std::left << std::setw (28) << "take" << std::setw (10) << "length" << std::setw (8) << "peak" << std::setw (9) << "clipped"
      << std::setw (8) << "floor" << std::setw (14) << "hum" << std::setw (7) << "notes" << std::setw (8) << "median"
      << "drift\n";
    return s.str();
}

std::string formatTableRow (const TakeReport& r)
{
    const auto optional = [] (const std::optional<double>& v, int decimals, bool sign)
    { return v ? fixed (*v, decimals, sign) : std::string ("-"); };
    std::ostringstream s;
    // tableCell pads the name itself, because setw counts bytes and would misplace names with
    // characters outside ASCII. The peak is converted here and not by dbfs, which would add a unit
    // and a second decimal.
    s << std::left << tableCell (r.fileName, 28) << std::setw (10) << clockText (r.durationSeconds()) << std::setw (8)
      << (r.level.samplePeak > 0.0 ? fixed (20.0 * std::log10 (r.level.samplePeak), 1) : std::string ("-inf")) << std::setw (9)
      << r.level.clippedSamples << std::setw (8) << optional (r.noise.floorDbfs, 1, false) << std::setw (14)
      << (r.noise.hum ? fixed (r.noise.hum->fundamentalHz, 1) + " Hz " + fixed (r.noise.hum->levelDbfs, 0) : std::string ("-"))
      << std::setw (7) << r.tuning.notes.size() << std::setw (8) << optional (r.tuning.medianCents, 1, true)
      << optional (r.tuning.driftCents, 1, true) << "\n";
    return s.str();
}

std::string formatReportText (const TakeReport& r)
{
    std::ostringstream s;
    // writeLevel starts without a blank line, so the heading supplies one; the later sections
    // begin with their own. The suggestions must already be in the report, as they are only
    // printed here.
    s << r.fileName << ": " << r.formatName << ", " << r.channels << " ch, " << fixed (r.sampleRate, 0) << " Hz, "
      << r.bitsPerSample << "-bit, " << clockText (r.durationSeconds()) << "\n\n";
    writeLevel (s, r);
    writeNoise (s, r);
    writeSuggestions (s, r);
    writeTuning (s, r);
    return s.str();
}
} // namespace velmora::analysis
