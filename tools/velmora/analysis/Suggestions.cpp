/*
 * Derives settings from the measurements in a TakeReport and stores them back in the same report,
 * each with its reason. suggestSettings empties both result lists, then takes a gate threshold
 * from the noise figures and a low cut from the lowest usable note; a rule that lacks its data
 * adds a line to notSuggested instead. suggestOutputLevel only appends, so it has to run after
 * suggestSettings, which would otherwise clear its result.
 */
#include "Suggestions.h"

#include "core/tuner/TunerDisplay.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace velmora::analysis
{
namespace
{
// The ranges of "threshold" and "lowHz".
constexpr double thresholdMin = -80.0, thresholdMax = 0.0;
constexpr double lowHzMin = 20.0, lowHzMax = 500.0;

std::string dB (double value) { return juce::String (value, 1).toStdString() + " dBFS"; }

void suggestThreshold (TakeReport& report)
{
    const auto& noise = report.noise;
    if (! noise.floorPeakDbfs || ! noise.playingPeakDbfs)
    {
        report.notSuggested.push_back (noise.floorPeakDbfs
                                           ? "threshold: no playing stands 15 dB above the floor, so there is nothing to gate between"
                                           : "threshold: no 50 ms window of sound, so there is no floor to gate");
        return;
    }

    const double floorPeak = *noise.floorPeakDbfs, playingPeak = *noise.playingPeakDbfs;
    double value = floorPeak + gateMarginDb;
    std::string reason;
    // The full margin needs floor and playing peaks at least 30 dB apart. Peaks of -70 and -20
    // give -60, which is under the limit of -40 and is kept. Peaks of -50 and -25 give -40, over
    // the limit of -45, so the midpoint of -37.5 is used.
    if (value <= playingPeak - gateBelowPlayingDb)
        reason = juce::String (gateMarginDb, 0).toStdString() + " dB over the floor's peaks (" + dB (floorPeak)
                 + "), so the gate closes on the floor and opens on notes (peaks " + dB (playingPeak) + ")";
    else
    {
        value = 0.5 * (floorPeak + playingPeak);
        reason = "halfway between the floor's peaks (" + dB (floorPeak) + ") and the playing's (" + dB (playingPeak)
                 + "): little room, check that note tails pass";
    }

    const double rounded = std::clamp (std::round (value * 10.0) / 10.0, thresholdMin, thresholdMax);
    // Repeating the rounding without the clamp shows whether the range moved the value: a floor
    // peak of -95 with loud playing gives -85, which is held at -80.
    if (rounded != std::round (value * 10.0) / 10.0)
        reason += "; held at the range's end";
    report.suggestions.push_back ({ "threshold", juce::String (rounded, 1).toStdString(), reason });
}

// A note at the hum's own frequency (within a third of a semitone) is the hum more likely than
// a string: the low cut is never based on it.
bool isAtTheHum (const SustainedNote& note, const TakeReport& report)
{
    // The distance is measured in cents: 49.5 Hz against a 50 Hz hum is about 17, so that note is
    // passed over. Without a hum the test ends at the first operand.
    return report.noise.hum
           && std::abs (1200.0 * std::log2 (noteFrequency (note.midiNote, note.cents, report.tuning.referenceHz) / report.noise.hum->fundamentalHz))
                  < 35.0;
}

void suggestLowCut (TakeReport& report)
{
    const auto& notes = report.tuning.notes;
    auto lowest = notes.end();
    // Notes are compared by MIDI number alone, so cents do not matter here, and the first of
    // equals is kept.
    for (auto n = notes.begin(); n != notes.end(); ++n)
        if (! isAtTheHum (*n, report) && (lowest == notes.end() || n->midiNote < lowest->midiNote))
            lowest = n;

    if (lowest == notes.end())
    {
        report.notSuggested.push_back ("lowHz: no sustained note found, so the lowest fundamental is unknown");
        return;
    }

    const double fundamental = noteFrequency (lowest->midiNote, lowest->cents, report.tuning.referenceHz);
    // E2 at 82.4 Hz gives 58.3 and rounds to 58; A0 at 27.5 Hz rounds to 19 and is then held at
    // 20.
    const double wanted = std::round (fundamental * lowCutBelowNote);
    const double value = std::clamp (wanted, lowHzMin, lowHzMax);

    std::string reason = "half an octave under the lowest note played, " + noteName (lowest->midiNote).toStdString() + " at "
                         + juce::String (fundamental, 1).toStdString() + " Hz";
    if (value != wanted)
        reason += " (held at the range's end)";
    if (report.noise.hum && report.noise.hum->fundamentalHz < value)
        reason += "; it also thins the " + juce::String (report.noise.hum->mainsHz, 0).toStdString() + " Hz hum";
    report.suggestions.push_back ({ "lowHz", juce::String ((int) value).toStdString(), reason });
}
} // namespace

double noteFrequency (int midiNote, double cents, double referenceHz)
{
    // Note 69 is the reference and 12 semitones double the frequency, so note 57 with a 440 Hz
    // reference gives 220 Hz.
    return referenceHz * std::pow (2.0, (midiNote + cents / 100.0 - 69.0) / 12.0);
}

void suggestOutputLevel (TakeReport& report, double peakWithSuggestions)
{
    if (peakWithSuggestions <= 1.0)
        return;
    const double peakDb = 20.0 * std::log10 (peakWithSuggestions);
    constexpr double outputMin = -24.0; // the range's end of "output"
    // ceil takes the cut up to the next tenth, so rounding does not eat into the headroom: a peak
    // of 1.2 is 1.58 dB, with headroom 2.08, which gives -2.1.
    const double value = std::max (outputMin, -std::ceil ((peakDb + headroomDb) * 10.0) / 10.0);
    report.suggestions.push_back ({ "output", juce::String (value, 1).toStdString(),
                                    "with these settings the take peaks at +" + juce::String (peakDb, 2).toStdString()
                                        + " dBFS; this keeps it " + juce::String (headroomDb, 1).toStdString()
                                        + " dB under full scale, so fixed-point output does not clip" });
}

void suggestSettings (TakeReport& report)
{
    report.suggestions.clear();
    report.notSuggested.clear();
    suggestThreshold (report);
    suggestLowCut (report);
}
} // namespace velmora::analysis
