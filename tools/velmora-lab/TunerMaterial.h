#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <vector>

// Test material for the tuner's accuracy harness. The synthetic set: plucked strings with
// inharmonic, individually decaying partials (and steady sustains, and weak fundamentals), played
// over silence, mains hum, buzz or a noise floor, with note ends, string changes and chords. The
// recorded set: the same situations played by Debian's sampled guitars and basses (see
// SampledNotes). Everything is generated from fixed seeds, so the same material comes out on
// every machine.
namespace velmora::tunerbench
{
// One note as the truth file lists it: the frequency of its fundamental partial from start to
// end (end = the note is muted, or the next note takes over). A chord lists its lowest string's;
// hz = 0 lists a stretch with no note at all (interference or the floor alone).
struct NoteSegment
{
    double start = 0.0, end = 0.0, hz = 0.0;
    bool steady = true; // its pitch holds within 1 cent (a recorded note may wander more)
};

// What sounds besides the notes: mains hum (its harmonics as rectifiers and transformers give,
// or buzz: a weak fundamental under strong odd harmonics, as single-coil pickups near a dimmer
// pick up) at the given frequency, wandering slightly, and a noise floor.
struct Background
{
    double humHz = 0.0;        // 0 = no hum
    double humPeakDb = -200.0;
    bool buzz = false;
    double noiseRmsDb = -95.0;
    bool dullNoise = false;    // low-passed (pink-ish) instead of white
};

void addBackground (std::vector<float>& out, double rate, const Background& bg, unsigned seed);

// Mains hum (or buzz) at a given frequency and peak over a quiet noise floor.
Background humAt (double hz, double peakDb, bool buzz = false);

struct Take
{
    std::string name;      // file name, "<condition>-<n>.wav"
    std::string condition; // clean, hum50, quiet-hum, noise-end, buzz-end, change-muted, chord, alone, ...
    double sampleRate = 48000.0;
    std::vector<float> samples;
    std::vector<NoteSegment> notes;
};

// The takes of the synthetic material; quick = the small regression set, else the full benchmark set.
int numTakes (bool quick);
Take renderTake (bool quick, int index);

// The takes of the recorded material, rendered through the sampled-instrument renderers in
// scratch (quick = the small regression set), handed to onTake one by one. False with error when
// they cannot be rendered, or when onTake returns false.
bool renderRecordedTakes (bool quick, const juce::File& scratch, const std::function<bool (const Take&)>& onTake,
                          juce::String& error);

// Writes every take as a 32-bit float mono WAV and truth.csv into folder: the synthetic set, or
// with recorded the recorded one.
bool writeMaterial (const juce::File& folder, bool quick, juce::String& error, bool recorded = false);
} // namespace velmora::tunerbench
