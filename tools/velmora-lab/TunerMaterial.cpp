#include "TunerMaterial.h"

#include "AudioFiles.h"
#include "Interruption.h"
#include "dsp/MathConstants.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <sstream>

namespace velmora::tunerbench
{
namespace
{

double midiToHz (double midi) { return 440.0 * std::pow (2.0, (midi - 69.0) / 12.0); }
double dbToGain (double db) { return std::pow (10.0, db / 20.0); }

// A small deterministic generator of its own, so the material does not depend on how a
// standard library implements its distributions.
struct Random
{
    explicit Random (unsigned seed) : engine (seed) {}
    double uniform (double lo, double hi) { return lo + (hi - lo) * ((double) (engine() >> 11) / 2097152.0); } // 21 bits
    double gauss()
    {
        double u = uniform (1.0e-12, 1.0), v = uniform (0.0, 1.0);
        return std::sqrt (-2.0 * std::log (u)) * std::cos (twoPi * v);
    }
    int below (int n) { return (int) (engine() % (unsigned) n); }
    std::mt19937 engine;
};

// How a string is plucked and picked up.
struct Voice
{
    const char* name;
    double pluckPosition;  // fraction of the string length from the bridge
    double pickupPosition; // 0 = none (a piezo or microphone-like even response)
    double rolloff;        // partial k starts at 1 / k^rolloff
    double logBLow, logBHigh; // inharmonicity range, log10
    double t60Low, t60High;   // decay of the fundamental in seconds, lowest and highest note
    double partialDamping;    // extra decay rate per partial number
    double fundamentalUnderSecondDb = 0.0; // > 0: the fundamental this far under the second partial
    double fundamentalUnderStrongestDb = 0.0; // > 0: this far under the strongest other partial
};

// Inharmonicity B from about 2e-5 (wound strings) to 2e-4 (plain strings, short high notes);
// the plain strings' range is used from G3 up.
const Voice bassVoice { "bass", 0.18, 0.14, 1.1, -4.6, -4.0, 7.0, 3.0, 0.08 };
const Voice bassBridgeVoice { "bass bridge", 0.12, 0.07, 0.9, -4.6, -4.0, 6.0, 2.5, 0.12 };
// A clean electric at the bridge pickup: the second harmonic stronger than the fundamental.
const Voice electricVoice { "electric bridge", 0.22, 0.06, 0.9, -4.7, -4.2, 5.0, 1.8, 0.10 };
const Voice neckVoice { "electric neck", 0.2, 0.25, 1.3, -4.7, -4.2, 5.0, 1.8, 0.06 };
// A sustain held steady after the attack, as a compressor pedal or a sustainer gives.
const Voice steadyVoice { "steady", 0.2, 0.2, 1.1, -4.7, -4.2, 200.0, 200.0, 0.0 };
// Low strings whose fundamental lies 25 dB under the second partial (a small body, a thin pickup).
const Voice weakGuitarVoice { "weak guitar", 0.2, 0.1, 0.9, -4.6, -4.2, 5.0, 3.0, 0.08, 25.0 };
const Voice weakBassVoice { "weak bass", 0.18, 0.1, 1.0, -4.6, -4.0, 6.0, 3.0, 0.08, 25.0 };
// A clean electric's low strings at a bridge pickup close to the saddle: the fundamental 35 dB
// under the strongest partial and a stiff string, B from 1e-4 to 3e-4, so the upper partials lie
// well sharp of their harmonic places.
const Voice weakStiffVoice { "weak stiff", 0.2, 0.05, 0.8, -4.0, -3.52, 5.0, 3.0, 0.08, 0.0, 35.0 };

struct NotePlan
{
    int midi = 40;
    double cents = 0.0;
    const Voice* voice = &neckVoice;
    double start = 0.0;
    double release = 0.0;      // the note ends here: muted (30 ms fade), or the next note takes over
    double mutedAt = -1.0;     // if set, the string rings on past release and is muted here
    double peakDb = -12.0;
    int chord = -1;            // notes of one strummed chord share a number
};


// Adds one plucked note: partials k f sqrt(1 + B k^2), amplitudes from the pluck and pickup
// positions, each decaying at its own rate, a small sharp glide at the attack and a short
// pluck noise. Returns the fundamental partial's frequency (what the tuner should read).
double addPluck (std::vector<float>& out, double rate, const NotePlan& note, Random& rng)
{
    const auto& v = *note.voice;
    const double f0 = midiToHz (note.midi + note.cents / 100.0);
    const double lowness = std::clamp ((note.midi - 23.0) / (88.0 - 23.0), 0.0, 1.0);
    const double plain = note.midi >= 55 && (v.name == electricVoice.name || v.name == neckVoice.name) ? 0.5 : 0.0;
    const double b = std::pow (10.0, rng.uniform (v.logBLow, v.logBHigh) + plain);
    const double t60 = v.t60Low + (v.t60High - v.t60Low) * lowness;
    const double fundamental = f0 * std::sqrt (1.0 + b);

    const int begin = (int) std::lround (note.start * rate);
    const int releaseAt = (int) std::lround ((note.mutedAt > 0.0 ? note.mutedAt : note.release) * rate);
    const int end = std::min ((int) out.size(), releaseAt + (int) (0.06 * rate));
    if (end <= begin)
        return fundamental;

    std::vector<double> x ((size_t) (end - begin), 0.0);
    const double glide = rng.uniform (1.0, 4.0) / 1200.0 * std::log (2.0); // cents sharp at the attack
    const double glideTime = 0.05;
    constexpr int block = 32;

    const auto shape = [&v] (int k)
    {
        double amp = std::abs (std::sin (juce::MathConstants<double>::pi * k * v.pluckPosition)) / std::pow ((double) k, v.rolloff);
        if (v.pickupPosition > 0.0)
            amp *= std::abs (std::sin (juce::MathConstants<double>::pi * k * v.pickupPosition));
        return amp;
    };
    const bool steady = v.name == steadyVoice.name;

    for (int k = 1;; ++k)
    {
        const double fk = k * f0 * std::sqrt (1.0 + b * k * k);
        if (fk > std::min (5000.0, 0.45 * rate))
            break;
        double amp = k == 1 && v.fundamentalUnderSecondDb > 0.0 ? shape (2) * dbToGain (-v.fundamentalUnderSecondDb) : shape (k);
        if (k == 1 && v.fundamentalUnderStrongestDb > 0.0)
        {
            double strongest = 0.0;
            for (int h = 2; h * f0 < std::min (5000.0, 0.45 * rate); ++h)
                strongest = std::max (strongest, shape (h));
            amp = strongest * dbToGain (-v.fundamentalUnderStrongestDb);
        }
        amp *= std::exp (rng.gauss() * 0.15); // a little unevenness from string to string
        const double decayPerSecond = steady ? 0.05 : 6.91 / t60 * (1.0 + v.partialDamping * (k - 1) + 0.02 * fk / 100.0);

        std::complex<double> z = std::polar (amp, rng.uniform (0.0, twoPi));
        for (int i = 0; i < end - begin; i += block)
        {
            const double t = (double) i / rate;
            const double f = fk * (1.0 + glide * std::exp (-t / glideTime));
            const auto step = std::polar (std::exp (-decayPerSecond / rate), twoPi * f / rate);
            for (int j = i; j < std::min (i + block, end - begin); ++j)
            {
                x[(size_t) j] += z.imag();
                z *= step;
            }
        }
    }

    // Pluck noise: 15 ms of decaying, slightly low-passed noise.
    double lp = 0.0;
    for (int i = 0; i < std::min ((int) (0.015 * rate), end - begin); ++i)
    {
        lp += 0.3 * (rng.gauss() - lp);
        x[(size_t) i] += 0.05 * lp * std::exp (-(double) i / (0.004 * rate));
    }

    // 2 ms attack, 30 ms mute.
    for (int i = 0; i < end - begin; ++i)
    {
        double g = std::min (1.0, (double) i / (0.002 * rate));
        if (begin + i >= releaseAt)
            g *= std::exp (-(double) (begin + i - releaseAt) / (0.006 * rate));
        x[(size_t) i] *= g;
    }

    double peak = 1.0e-30;
    for (auto s : x)
        peak = std::max (peak, std::abs (s));
    const double scale = dbToGain (note.peakDb) / peak;
    for (int i = 0; i < end - begin; ++i)
        out[(size_t) (begin + i)] += (float) (x[(size_t) i] * scale);
    return fundamental;
}

// Mains hum with its harmonics (odd ones stronger, as from rectifiers and transformers), its
// frequency off by up to 0.03 Hz and wandering slowly as a grid's does, plus a noise floor.
} // namespace

void addBackground (std::vector<float>& out, double rate, const Background& bg, unsigned seed)
{
    Random rng (seed);
    if (bg.humHz > 0.0)
    {
        const double humProfile[] = { 1.0, 0.35, 0.5, 0.12, 0.25, 0.06, 0.12, 0.04, 0.06, 0.02, 0.03, 0.01, 0.01 };
        const double buzzProfile[] = { 0.032, 0.05, 1.0, 0.04, 0.8, 0.03, 0.6, 0.03, 0.45, 0.02, 0.35, 0.02, 0.25 };
        const auto& profile = bg.buzz ? buzzProfile : humProfile;
        double phases[std::size (humProfile)];
        for (auto& p : phases)
            p = rng.uniform (0.0, twoPi);
        const double offset = rng.uniform (-0.03, 0.03), wanderPhase = rng.uniform (0.0, twoPi);

        std::vector<double> hum (out.size());
        double phase = 0.0, peak = 1.0e-30;
        for (size_t i = 0; i < out.size(); ++i)
        {
            const double t = (double) i / rate;
            phase += twoPi * (bg.humHz + offset + 0.006 * std::sin (twoPi * 0.05 * t + wanderPhase)) / rate;
            double s = 0.0;
            for (size_t h = 0; h < std::size (profile); ++h)
                s += profile[h] * std::sin ((double) (h + 1) * phase + phases[h]);
            hum[i] = s;
            peak = std::max (peak, std::abs (s));
        }
        const double scale = dbToGain (bg.humPeakDb) / peak;
        for (size_t i = 0; i < out.size(); ++i)
            out[i] += (float) (hum[i] * scale);
    }

    // White noise, or one-pole low-passed at about 800 Hz; scaled to its RMS.
    const double a = bg.dullNoise ? 1.0 - std::exp (-twoPi * 800.0 / rate) : 1.0;
    const double rmsOfFiltered = std::sqrt (a / (2.0 - a));
    const double scale = dbToGain (bg.noiseRmsDb) / rmsOfFiltered;
    double lp = 0.0;
    for (auto& s : out)
    {
        lp += a * (rng.gauss() - lp);
        s += (float) (lp * scale);
    }
}

Background humAt (double hz, double peakDb, bool buzz)
{
    Background bg;
    bg.humHz = hz;
    bg.humPeakDb = peakDb;
    bg.buzz = buzz;
    bg.noiseRmsDb = -90.0;
    return bg;
}

namespace
{

const char* const singleConditions[] = { "clean", "hum50", "hum60", "quiet-hum", "noise-end" };
const char* const changeConditions[] = { "change-muted", "change-ringing" };

struct TakePlan
{
    std::string condition;
    int indexInCondition = 0;
    double rate = 48000.0;
    Background background;
    std::vector<NotePlan> notes;
    double length = 0.0;
};

Background backgroundFor (const std::string& condition, int index)
{
    Background bg;
    if (condition == "hum50" || condition == "hum60")
    {
        bg.humHz = condition == "hum50" ? 50.0 : 60.0;
        bg.humPeakDb = -50.0;
        bg.noiseRmsDb = -90.0;
    }
    else if (condition == "quiet-hum")
    {
        bg.humHz = index % 2 == 0 ? 50.0 : 60.0;
        bg.humPeakDb = -70.0;
        bg.noiseRmsDb = -100.0;
    }
    else if (condition == "noise-end")
    {
        bg.noiseRmsDb = -60.0;
        bg.dullNoise = index % 2 == 1;
    }
    else if (condition.rfind ("change", 0) == 0)
    {
        // String changes over a clean line, then over 50 Hz and 60 Hz hum in turn.
        bg.humHz = index % 3 == 0 ? 0.0 : (index % 3 == 1 ? 50.0 : 60.0);
        bg.humPeakDb = -50.0;
        bg.noiseRmsDb = -90.0;
    }
    return bg;
}

// The notes a condition goes through: the guitar's E2 to E5 and the bass's B0 to G3, in an
// interleaved order so that a quick subset still spans both ranges.
std::vector<std::pair<int, const Voice*>> noteList (const std::string& condition)
{
    std::vector<std::pair<int, const Voice*>> list;
    for (int i = 0; i <= 36; ++i)
    {
        list.push_back ({ 40 + i, i % 2 == 0 ? &electricVoice : &neckVoice });
        if (i <= 32)
            list.push_back ({ 23 + i, i % 2 == 0 ? &bassVoice : &bassBridgeVoice });
    }
    if (condition == "clean") // every note with the other pickup too
    {
        const auto first = list;
        for (auto [midi, voice] : first)
            list.push_back ({ midi, voice == &electricVoice ? &neckVoice
                                    : voice == &neckVoice ? &electricVoice
                                    : voice == &bassVoice ? &bassBridgeVoice : &bassVoice });
    }
    return list;
}

constexpr int notesPerTake = 5;
constexpr int changesPerTake = 4;
constexpr int fullChangeTakes = 12;

// The quick set: a few notes of every condition, chosen where the tuner is most easily fooled.
struct QuickTake
{
    const char* condition;
    std::vector<int> midi;
};
const QuickTake quickTakes[] = {
    { "clean", { 64, 40, 28, 76 } },     // E4 at the bridge pickup, E2, E1, E5
    { "hum50", { 31, 64, 45 } },          // G1 next to 50 Hz
    { "hum60", { 35, 34, 52 } },          // B1 and A#1 next to 60 Hz
    { "quiet-hum", { 64, 71, 40 } },      // E4, B5 over 50 Hz hum
    { "noise-end", { 45, 57 } },
    { "change-muted", { 40, 45, 50, 55 } },
    { "change-ringing", { 45, 40, 55, 50 } },
};

TakePlan planTake (bool quick, int index)
{
    TakePlan plan;
    Random rng (1000u + (unsigned) index * 7919u + (quick ? 1u : 0u));
    std::vector<std::pair<int, const Voice*>> singles;
    bool change = false;

    if (quick)
    {
        const auto& q = quickTakes[index];
        plan.condition = q.condition;
        plan.indexInCondition = 0;
        change = plan.condition.rfind ("change", 0) == 0;
        for (int m : q.midi)
            singles.push_back ({ m, m < 40 || (m < 45 && change) ? &bassVoice : &electricVoice });
        if (plan.condition == std::string ("quiet-hum"))
            plan.indexInCondition = 0;
    }
    else
    {
        int i = index;
        for (auto* c : singleConditions)
        {
            const auto list = noteList (c);
            const int takes = ((int) list.size() + notesPerTake - 1) / notesPerTake;
            if (i < takes)
            {
                plan.condition = c;
                plan.indexInCondition = i;
                for (int n = i * notesPerTake; n < std::min ((int) list.size(), (i + 1) * notesPerTake); ++n)
                    singles.push_back (list[(size_t) n]);
                break;
            }
            i -= takes;
        }
        if (plan.condition.empty())
        {
            plan.condition = changeConditions[i / fullChangeTakes];
            plan.indexInCondition = i % fullChangeTakes;
            change = true;
            // Pairs of notes a few semitones apart, on guitar or bass.
            for (int n = 0; n < changesPerTake; ++n)
            {
                const bool bass = (plan.indexInCondition + n) % 3 == 0;
                const int from = bass ? 28 + rng.below (20) : 40 + rng.below (30);
                const int steps[] = { -7, -5, -4, -3, -2, -1, 1, 2, 3, 4, 5, 7 };
                const int to = std::clamp (from + steps[rng.below (12)], bass ? 23 : 40, bass ? 55 : 76);
                const Voice* v = bass ? &bassVoice : (n % 2 == 0 ? &electricVoice : &neckVoice);
                singles.push_back ({ from, v });
                singles.push_back ({ to == from ? from + 2 : to, v });
            }
        }
    }

    plan.rate = ! quick && index % 4 == 3 ? 44100.0 : 48000.0;
    plan.background = backgroundFor (plan.condition, plan.indexInCondition);
    const bool quiet = plan.condition == "quiet-hum";

    double t = 0.6; // lead-in: the window fills with the background first
    for (size_t n = 0; n < singles.size(); ++n)
    {
        NotePlan note;
        note.midi = singles[n].first;
        note.voice = singles[n].second;
        note.cents = rng.uniform (-25.0, 25.0);
        note.peakDb = quiet ? -40.0 : rng.uniform (-18.0, -6.0);
        note.start = t;

        if (change)
        {
            const bool second = n % 2 == 1;
            const double length = second ? 1.8 : rng.uniform (1.0, 1.6);
            note.release = t + length;
            if (! second)
            {
                // The next note starts where this one is muted, or while it still rings (then
                // both strings are muted together).
                t = note.release;
                note.peakDb = rng.uniform (-14.0, -8.0);
            }
            else
            {
                note.peakDb = plan.notes.back().peakDb + rng.uniform (-3.0, 2.0);
                if (plan.condition == "change-ringing")
                    plan.notes.back().mutedAt = note.release;
                t = note.release + 1.6;
            }
        }
        else
        {
            const double length = note.midi < 40 ? 3.0 : 2.4;
            note.release = t + length;
            t = note.release + 1.6; // the note end: background alone
        }
        plan.notes.push_back (note);
    }
    plan.length = t;
    return plan;
}

int numFirstTakes (bool quick)
{
    if (quick)
        return (int) std::size (quickTakes);

    int n = 0;
    for (auto* c : singleConditions)
        n += ((int) noteList (c).size() + notesPerTake - 1) / notesPerTake;
    return n + (int) std::size (changeConditions) * fullChangeTakes;
}

//==============================================================================
// The situations recorded instruments showed: steady sustains at string changes, weak
// fundamentals, buzz and hum off 50 and 60 Hz, quiet notes with no hum alone before them,
// strummed chords, and interference with no note at all.
struct ExtraTake
{
    std::string condition;
    std::vector<std::pair<int, const Voice*>> notes;
    Background background;
};

const int eMajor[] = { 40, 47, 52, 56, 59, 64 };

std::vector<ExtraTake> extraTakes (bool quick)
{
    std::vector<ExtraTake> takes;
    const auto add = [&takes] (const char* condition, std::vector<std::pair<int, const Voice*>> notes, Background bg)
    { takes.push_back ({ condition, std::move (notes), bg }); };
    const double offGrid[] = { 49.6, 50.4, 59.6, 60.4, 49.7 };

    if (quick)
    {
        add ("steady-change", { { 40, &steadyVoice }, { 45, &steadyVoice }, { 33, &steadyVoice }, { 38, &steadyVoice } }, {});
        add ("weak-fund", { { 40, &weakGuitarVoice }, { 42, &weakBassVoice } }, {});
        add ("buzz-end", { { 45, &electricVoice }, { 35, &bassVoice } }, humAt (60.0, -50.0, true));
        add ("offgrid-end", { { 31, &bassVoice }, { 52, &electricVoice } }, humAt (49.6, -50.0));
        add ("offgrid-end", { { 35, &bassVoice }, { 64, &electricVoice } }, humAt (60.4, -50.0));
        add ("chord", { { 0, &electricVoice }, { 0, &neckVoice } }, {});
        add ("alone", {}, humAt (60.0, -50.0, true));
        add ("alone", {}, humAt (49.7, -50.0));
        add ("quiet-nolead", { { 64, &electricVoice } }, humAt (50.0, -70.0));
        add ("quiet-nolead", { { 79, &electricVoice } }, humAt (60.0, -70.0));
        add ("quiet-nolead", { { 88, &electricVoice } }, humAt (50.0, -70.0));
        add ("weak-stiff", { { 40, &weakStiffVoice }, { 44, &weakStiffVoice } }, {});
        return takes;
    }

    Random rng (77u);
    for (int i = 0; i < 8; ++i)
    {
        std::vector<std::pair<int, const Voice*>> pairs;
        for (int n = 0; n < changesPerTake; ++n)
        {
            const bool bass = (i + n) % 3 == 0;
            const int from = bass ? 28 + rng.below (20) : 40 + rng.below (30);
            const int steps[] = { -7, -5, -4, -3, -2, -1, 1, 2, 3, 4, 5, 7 };
            const int to = from + steps[rng.below (12)];
            pairs.push_back ({ from, &steadyVoice });
            pairs.push_back ({ to, &steadyVoice });
        }
        add ("steady-change", pairs, i % 3 == 0 ? Background {} : humAt (i % 3 == 1 ? 50.0 : 60.0, -50.0));
    }

    std::vector<std::pair<int, const Voice*>> weak;
    for (int m = 40; m <= 47; ++m)
        weak.push_back ({ m, &weakGuitarVoice });
    for (int m = 28; m <= 47; ++m)
        weak.push_back ({ m, &weakBassVoice });
    for (size_t i = 0; i < weak.size(); i += notesPerTake)
        add ("weak-fund", { weak.begin() + (std::ptrdiff_t) i, weak.begin() + (std::ptrdiff_t) std::min (weak.size(), i + notesPerTake) }, {});

    const auto list = noteList ("");
    for (int variant = 0; variant < 2; ++variant)
    {
        std::vector<std::pair<int, const Voice*>> picked;
        for (size_t n = (size_t) variant; n < list.size(); n += 3)
            picked.push_back (list[n]);
        for (size_t i = 0, take = 0; i < picked.size(); i += notesPerTake, ++take)
        {
            std::vector<std::pair<int, const Voice*>> notes (picked.begin() + (std::ptrdiff_t) i,
                                                             picked.begin() + (std::ptrdiff_t) std::min (picked.size(), i + notesPerTake));
            if (variant == 0)
                add ("buzz-end", notes, humAt (take % 2 == 0 ? 60.0 : 50.0, -50.0, true));
            else
                add ("offgrid-end", notes, humAt (offGrid[take % std::size (offGrid)], -50.0));
        }
    }

    add ("chord", { { 0, &electricVoice }, { 0, &neckVoice }, { 0, &electricVoice } }, {});
    add ("chord", { { 0, &neckVoice }, { 0, &electricVoice }, { 0, &neckVoice } }, humAt (50.0, -50.0));
    add ("chord", { { 0, &steadyVoice }, { 0, &electricVoice }, { 0, &steadyVoice } }, humAt (60.0, -50.0, true));

    add ("alone", {}, humAt (60.0, -50.0, true));
    add ("alone", {}, humAt (50.0, -50.0, true));
    for (double hz : offGrid)
        add ("alone", {}, humAt (hz, -50.0));
    Background floor;
    floor.noiseRmsDb = -60.0;
    add ("alone", {}, floor);

    for (size_t n = 0; n < list.size(); n += 2)
        add ("quiet-nolead", { list[n] }, humAt (n % 4 == 0 ? 50.0 : 60.0, -70.0));

    // Weak fundamentals on stiff strings, E2 to G#2, alone and changing to the next string up
    // (muted, then ringing on).
    std::vector<std::pair<int, const Voice*>> stiff;
    for (int m = 40; m <= 44; ++m)
        stiff.push_back ({ m, &weakStiffVoice });
    add ("weak-stiff", stiff, {});
    add ("weak-stiff", stiff, humAt (60.0, -50.0));
    add ("weak-change", { { 40, &weakStiffVoice }, { 45, &weakStiffVoice }, { 41, &weakStiffVoice }, { 46, &weakStiffVoice },
                          { 42, &weakStiffVoice }, { 47, &weakStiffVoice }, { 44, &weakStiffVoice }, { 49, &weakStiffVoice } }, {});
    add ("weak-change", { { 40, &weakStiffVoice }, { 45, &weakStiffVoice }, { 43, &weakStiffVoice }, { 48, &weakStiffVoice },
                          { 40, &weakStiffVoice }, { 45, &weakStiffVoice }, { 42, &weakStiffVoice }, { 47, &weakStiffVoice } }, humAt (50.0, -50.0));
    return takes;
}

TakePlan planExtraTake (const ExtraTake& extra, int indexInCondition, unsigned seed)
{
    TakePlan plan;
    Random rng (seed);
    plan.condition = extra.condition;
    plan.indexInCondition = indexInCondition;
    plan.background = extra.background;
    plan.background.noiseRmsDb = extra.background.humHz > 0.0 || extra.background.noiseRmsDb > -95.0 ? extra.background.noiseRmsDb : -95.0;
    if (extra.condition == "quiet-nolead")
        plan.background.noiseRmsDb = -100.0;

    const bool change = extra.condition == "steady-change" || extra.condition == "weak-change";
    const bool quiet = extra.condition == "quiet-nolead";
    double t = quiet ? 0.0 : 0.6;
    int chords = 0;
    for (size_t n = 0; n < extra.notes.size(); ++n)
    {
        const auto [midi, voice] = extra.notes[n];
        if (extra.condition == "chord")
        {
            // A downstroke: the strings 15 ms apart, in tune within a few cents, muted together.
            const double peak = rng.uniform (-16.0, -10.0);
            for (size_t s = 0; s < std::size (eMajor); ++s)
            {
                NotePlan note;
                note.midi = eMajor[s];
                note.voice = voice;
                note.cents = rng.uniform (-5.0, 5.0);
                note.peakDb = peak - (s < 3 ? 0.0 : 3.0);
                note.start = t + 0.015 * (double) s;
                note.release = t + 2.4;
                note.chord = chords;
                plan.notes.push_back (note);
            }
            ++chords;
            t += 2.4 + 1.6;
            continue;
        }

        NotePlan note;
        note.midi = midi;
        note.voice = voice;
        note.cents = rng.uniform (-25.0, 25.0);
        note.peakDb = quiet ? -40.0 : rng.uniform (-18.0, -6.0);
        note.start = t;
        if (change && n % 2 == 1)
        {
            // Equal levels; the old string is muted as the new one is plucked.
            note.peakDb = plan.notes.back().peakDb;
            note.release = t + 1.8;
            if (extra.condition == "weak-change" && n % 4 == 3) // every other old string rings on under the new one
                plan.notes.back().mutedAt = note.release;
            t = note.release + 1.6;
        }
        else if (change)
        {
            note.release = t + rng.uniform (1.2, 1.8);
            t = note.release;
        }
        else
        {
            note.release = t + (midi < 40 ? 3.0 : 2.4);
            t = note.release + 1.6;
        }
        plan.notes.push_back (note);
    }
    plan.length = extra.notes.empty() ? 6.0 : t;
    return plan;
}

TakePlan planAnyTake (bool quick, int index)
{
    const int first = numFirstTakes (quick);
    if (index < first)
        return planTake (quick, index);

    const auto extras = extraTakes (quick);
    const auto& extra = extras[(size_t) (index - first)];
    int inCondition = 0;
    for (int i = 0; i < index - first; ++i)
        inCondition += extras[(size_t) i].condition == extra.condition ? 1 : 0;
    return planExtraTake (extra, inCondition, 3000u + (unsigned) index * 613u + (quick ? 1u : 0u));
}
} // namespace

int numTakes (bool quick) { return numFirstTakes (quick) + (int) extraTakes (quick).size(); }

Take renderTake (bool quick, int index)
{
    const auto plan = planAnyTake (quick, index);
    Random rng (5000u + (unsigned) index * 104729u + (quick ? 1u : 0u));

    Take take;
    take.condition = plan.condition;
    take.name = plan.condition + "-" + std::to_string (plan.indexInCondition + 1) + ".wav";
    take.sampleRate = plan.rate;
    take.samples.assign ((size_t) (plan.length * plan.rate), 0.0f);

    for (size_t n = 0; n < plan.notes.size(); ++n)
    {
        const auto& note = plan.notes[n];
        const double hz = addPluck (take.samples, plan.rate, note, rng);
        if (note.chord >= 0 && n > 0 && plan.notes[n - 1].chord == note.chord)
            take.notes.back().hz = std::min (take.notes.back().hz, hz); // a chord lists its lowest string
        else
            take.notes.push_back ({ note.start, note.release, hz });
    }
    if (plan.notes.empty())
        take.notes.push_back ({ 0.0, plan.length, 0.0 });
    addBackground (take.samples, plan.rate, plan.background, 9000u + (unsigned) index * 31u + (quick ? 1u : 0u));
    return take;
}

bool writeMaterial (const juce::File& folder, bool quick, juce::String& error, bool recorded)
{
    if (! folder.createDirectory())
    {
        error = "cannot create " + folder.getFullPathName();
        return false;
    }

    std::ostringstream truth;
    truth << "file,condition,start_s,end_s,hz,steady\n";
    truth.precision (9);

    const auto write = [&] (const Take& take)
    {
        if (cli::interruptRequested())
        {
            error = "interrupted";
            return false;
        }
        juce::AudioBuffer<float> buffer (1, (int) take.samples.size());
        buffer.copyFrom (0, 0, take.samples.data(), (int) take.samples.size());

        cli::AudioFileReplacement file;
        if (! file.open (folder.getChildFile (take.name), "WAV file", take.sampleRate, 1, {}, 32, error)
            || ! file.write (buffer, error) || ! file.commit (error))
            return false;

        for (const auto& n : take.notes)
            truth << take.name << ',' << take.condition << ',' << n.start << ',' << n.end << ',' << n.hz << ',' << (n.steady ? 1 : 0) << '\n';
        return true;
    };

    if (recorded)
    {
        const auto scratch = folder.getChildFile ("rendering");
        const bool ok = renderRecordedTakes (quick, scratch, write, error);
        scratch.deleteRecursively();
        if (! ok)
            return false;
    }
    else
    {
        for (int i = 0; i < numTakes (quick); ++i)
            if (! write (renderTake (quick, i)))
                return false;
    }

    if (! folder.getChildFile ("truth.csv").replaceWithText (truth.str()))
    {
        error = "cannot write truth.csv in " + folder.getFullPathName();
        return false;
    }
    return true;
}
} // namespace velmora::tunerbench
