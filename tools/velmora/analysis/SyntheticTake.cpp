/*
 * Builds a signal of plucked notes, mains hum and white noise from a recipe and writes it to a WAV
 * file. In TakeRenderer, next makes one sample: it sums the notes, hum and noise, clamps the
 * result and advances the frame counter. render copies that sample to the channels, and
 * writeSyntheticTake calls it block after block. A renderer therefore only moves forward, and
 * starting again takes a new one.
 */
#include "SyntheticTake.h"

#include "AudioFiles.h"
#include "dsp/MathConstants.h"

#include <algorithm>
#include <cmath>

namespace velmora::analysis
{
namespace
{
constexpr int partials = 8;
constexpr double attackSeconds = 0.003, muteSeconds = 0.02;

double fromDb (double db) { return std::pow (10.0, db / 20.0); }

// Partial k of a plucked string: 1 / k of the first, and decaying faster the higher it is.
double pluck (const SyntheticNote& note, double t)
{
    if (t < 0.0 || t >= note.length)
        return 0.0;
    // The two linear ramps bring the note up from zero and back to zero, so neither edge makes a
    // step.
    const double attack = std::min (1.0, t / attackSeconds);
    const double mute = std::min (1.0, (note.length - t) / muteSeconds);
    double sum = 0.0;
    // The first partial decays at a rate of 1.3 per second and the eighth at 4.8. The weights 1 /
    // k add up to about 2.72, so a peak of 0.3 keeps a note under 0.82.
    for (int k = 1; k <= partials; ++k)
        sum += std::exp (-t * (0.8 + 0.5 * k)) / k * std::sin (twoPi * k * note.hz * t);
    return note.peak * attack * mute * sum;
}
} // namespace

double noteHz (int midiNote, double cents) { return 440.0 * std::pow (2.0, (midiNote + cents / 100.0 - 69.0) / 12.0); }

TakeRecipe exampleRecipe()
{
    TakeRecipe r;
    r.seconds = 40.0;
    r.noiseDbfs = -80.0;
    r.humHz = 50.0;
    r.humDbfs = -64.0;
    r.humHarmonicsDb = { -14.0, -6.0, -20.0, -12.0 };

    // E2 A2 D3 G3 B3 E3, round and round; every string off by its own amount and the whole
    // instrument sinking 3 cents from the first note to the last.
    struct OpenString
    {
        int midi;
        double cents;
    };
    const OpenString strings[] = { { 40, -6.0 }, { 45, 2.0 }, { 50, 5.0 }, { 55, -2.0 }, { 59, 9.0 }, { 52, -4.0 } };
    const double step = 1.6, first = 0.5;
    // 38.3 s divided by 1.6 gives 23 whole steps, so 24 notes; the last runs from 37.3 s to 38.4
    // s, inside the take. Notes of 1.1 s leave half a second of hum and noise between them.
    const int count = (int) ((r.seconds - first - 1.2) / step) + 1;
    for (int i = 0; i < count; ++i)
    {
        const auto& s = strings[i % 6];
        const double start = first + i * step;
        const double drift = -3.0 * i / (count - 1);
        SyntheticNote note { start, 1.1, noteHz (s.midi, s.cents + drift), 0.3 };
        if (i == 15)
            note.peak = 1.6; // hit hard: its first peaks clip
        r.notes.push_back (note);
    }
    return r;
}

// The other initialisers read the member and not r, which has been moved from, so recipe must stay
// declared first. The square root of 2 turns the hum's RMS into the peak of a sine.
TakeRenderer::TakeRenderer (TakeRecipe r)
    : recipe (std::move (r)),
      total ((std::int64_t) std::llround (recipe.seconds * recipe.sampleRate)),
      noiseGain (fromDb (recipe.noiseDbfs)),
      humGain (recipe.humHz > 0.0 ? fromDb (recipe.humDbfs) * std::sqrt (2.0) : 0.0),
      engine (recipe.seed)
{
    // next stops at the first note that has not started yet, which is right only when the notes
    // are in start order.
    std::sort (recipe.notes.begin(), recipe.notes.end(), [] (const auto& a, const auto& b) { return a.start < b.start; });
}

double TakeRenderer::next()
{
    const double t = (double) frame / recipe.sampleRate;
    double v = 0.0;

    for (const auto& note : recipe.notes)
    {
        if (note.start > t)
            break;
        v += pluck (note, t - note.start);
    }

    if (humGain > 0.0)
    {
        v += humGain * std::sin (twoPi * recipe.humHz * t);
        // Entry 0 is harmonic 2, so with 50 Hz hum it sounds at 100 Hz.
        for (size_t h = 0; h < recipe.humHarmonicsDb.size(); ++h)
            v += humGain * fromDb (recipe.humHarmonicsDb[h]) * std::sin (twoPi * (double) (h + 2) * recipe.humHz * t + 0.7 * (double) h);
    }

    // The default of -200 dB is a gain of 1e-10, which skips the noise and leaves the engine
    // untouched.
    if (noiseGain > 1.0e-9)
    {
        // Gaussian by Box-Muller from the engine's raw bits, the same on every platform.
        const double u = ((double) (engine() >> 8) + 1.0) / 16777217.0, w = (double) (engine() >> 8) / 16777216.0;
        // One was added to the 24 bits behind u, so u is above zero and the logarithm stays
        // finite.
        v += noiseGain * std::sqrt (-2.0 * std::log (u)) * std::cos (twoPi * w);
    }

    ++frame;
    return std::clamp (v, -1.0, 1.0);
}

void TakeRenderer::render (float* const* channels, int numChannels, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto v = (float) next();
        for (int c = 0; c < numChannels; ++c)
            channels[c][i] = v;
    }
}

bool writeSyntheticTake (const TakeRecipe& recipe, const juce::File& target, juce::String& error, cli::ExistingFile existing)
{
    cli::AudioFileReplacement out;
    if (! out.open (target, juce::WavAudioFormat().getFormatName(), recipe.sampleRate, recipe.channels, {}, 24, error, existing))
        return false;

    TakeRenderer renderer (recipe);
    juce::AudioBuffer<float> block (recipe.channels, 4096);
    for (std::int64_t done = 0; done < renderer.totalFrames(); done += block.getNumSamples())
    {
        // The last block may be short: 40 s at 48 kHz is 468 full blocks and 3072 frames. view
        // refers to the memory of block and copies nothing.
        const auto n = (int) std::min<std::int64_t> (4096, renderer.totalFrames() - done);
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), recipe.channels, n);
        renderer.render (view.getArrayOfWritePointers(), recipe.channels, n);
        if (! out.write (view, error))
            return false;
    }
    return out.commit (error);
}
} // namespace velmora::analysis
