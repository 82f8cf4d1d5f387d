#pragma once

#include "FileReplacement.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <random>
#include <vector>

// DI takes whose answers are known: plucked notes at exact frequencies over white noise and mains
// hum at known levels, hard-clipped at full scale like a converter. Rendered block by block from a
// fixed seed, so any length costs no memory and every machine gets the same samples.
namespace velmora::analysis
{
struct SyntheticNote
{
    double start = 0.0, length = 1.0; // seconds; the note is muted at its end
    double hz = 110.0;
    double peak = 0.3; // of the first partial at the attack; above 1 the take clips
};

struct TakeRecipe
{
    double sampleRate = 48000.0;
    int channels = 1; // the same signal on every channel
    double seconds = 10.0;
    double noiseDbfs = -200.0; // RMS of white noise; -200 = none
    double humHz = 0.0;        // 0 = no hum
    double humDbfs = -200.0;   // RMS of the hum's fundamental
    std::vector<double> humHarmonicsDb; // harmonics 2, 3, ... relative to the fundamental
    std::vector<SyntheticNote> notes;
    std::uint32_t seed = 1;
};

// The take `velmora analyze --make-example` writes: 40 s of a bass-and-guitar riff, each string
// off by its own amount, the whole instrument sinking 3 cents over the take, 50 Hz hum with its
// harmonics over a noise floor, and one note hit so hard that it clips.
TakeRecipe exampleRecipe();

// The frequency of a MIDI note (A4 = 69 at 440 Hz) with a deviation in cents.
double noteHz (int midiNote, double cents);

class TakeRenderer
{
public:
    explicit TakeRenderer (TakeRecipe recipe);

    // The next numSamples frames into every channel.
    void render (float* const* channels, int numChannels, int numSamples);

    std::int64_t totalFrames() const noexcept { return total; }

private:
    double next();

    TakeRecipe recipe;
    std::int64_t total = 0, frame = 0;
    double noiseGain = 0.0, humGain = 0.0;
    std::mt19937 engine;
};

// Writes the recipe as a 24-bit WAV, block by block, through a temporary file beside the target.
// An existing file is replaced unless existing says keep.
bool writeSyntheticTake (const TakeRecipe& recipe, const juce::File& target, juce::String& error,
                         cli::ExistingFile existing = cli::ExistingFile::replace);
} // namespace velmora::analysis
