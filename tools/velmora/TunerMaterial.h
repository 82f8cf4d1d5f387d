#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// Synthetic test material for the tuner's accuracy harness: plucked strings with inharmonic,
// individually decaying partials, played over silence, mains hum or a noise floor, with note
// ends and string changes. Everything is generated from fixed seeds, so the same material comes
// out on every machine.
namespace velmora::tunerbench
{
// One note as the truth file lists it: the frequency of its fundamental partial from start to
// end (end = the note is muted, or the next note takes over).
struct NoteSegment
{
    double start = 0.0, end = 0.0, hz = 0.0;
};

struct Take
{
    std::string name;      // file name, "<condition>-<n>.wav"
    std::string condition; // clean, hum50, hum60, quiet-hum, noise-end, change-muted, change-ringing
    double sampleRate = 48000.0;
    std::vector<float> samples;
    std::vector<NoteSegment> notes;
};

// The takes of the material; quick = the small regression set, else the full benchmark set.
int numTakes (bool quick);
Take renderTake (bool quick, int index);

// Writes every take as a 32-bit float mono WAV and truth.csv into folder.
bool writeMaterial (const juce::File& folder, bool quick, juce::String& error);
} // namespace velmora::tunerbench
