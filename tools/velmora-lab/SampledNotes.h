#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// Recorded instrument notes for the tuner's accuracy harness, rendered from Debian's sampled
// instruments: the TimGM6mb SoundFont through fluidsynth and the freepats patches through
// timidity. A small MIDI file plays every wanted note of one instrument in turn (a pitch bend
// detunes each), the renderer writes it to a WAV, and the notes are cut apart again. A note's
// pitch is what its first partial measures in its spectrum, never its note number: sampled
// notes sit several cents off.
namespace velmora::tunerbench
{
enum class SampleSet
{
    timgm,    // timgm6mb-soundfont through fluidsynth
    freepats, // freepats through timidity
};

const char* sampleSetName (SampleSet set);

// One note to render: MIDI note number, detune in cents (a pitch bend within +-100), velocity.
struct NoteRequest
{
    int midi = 40;
    double cents = 0.0;
    int velocity = 100;
};

struct RenderedNote
{
    std::vector<float> samples; // mono, from the note's onset, held for NoteBank::holdSeconds
    double firstPartialHz = 0.0; // measured over the sustain
    bool steady = true;          // its two halves measure within 1 cent of each other
};

struct NoteBank
{
    static constexpr double holdSeconds = 4.0;
    double sampleRate = 48000.0;
    std::vector<RenderedNote> notes; // in the order requested
};

// True when the renderer and the instrument files of the set are installed.
bool sampleSetAvailable (SampleSet set);

// Renders the notes of one General MIDI program (24 nylon, 25 steel, 27 clean electric guitar,
// 33 finger, 34 pick, 35 fretless bass, ...) in a scratch folder.
bool renderNoteBank (SampleSet set, int program, const std::vector<NoteRequest>& requests, double sampleRate,
                     const juce::File& scratch, NoteBank& bank, juce::String& error);

// The frequency of the spectral peak nearest expectedHz (within about 70 cents) over
// samples[from, to): a Blackman-Harris window, a coarse search and a golden-section refinement.
double measurePartial (const std::vector<float>& samples, int from, int to, double sampleRate, double expectedHz);
} // namespace velmora::tunerbench
