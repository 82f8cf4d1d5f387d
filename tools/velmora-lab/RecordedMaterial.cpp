/*
 * Plans a list of takes, has the instrument notes they need rendered, and mixes each take with its
 * background before handing it to the caller together with the pitches it holds. Planner turns
 * lists of notes into timed plans, and planQuick and planFull choose the material.
 * renderRecordedTakes runs the same plans once for each sample set: it collects the distinct
 * notes, renders them into banks and finds them again through an index from note number to bank
 * position. The pitches reported with a take are measured from the rendered notes, not computed
 * from their numbers.
 */
#include "SampledNotes.h"
#include "TunerMaterial.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>

// The recorded half of the tuner's test material: sampled guitars and basses from two
// independent sets, played in the situations the synthetic strings cover and in those they
// missed (steady sustains, weak fundamentals, quiet notes with no hum alone before them, buzz,
// hum off 50 and 60 Hz, string changes at equal levels, strummed chords).
namespace velmora::tunerbench
{
namespace
{
constexpr double rate = 48000.0;
constexpr double leadIn = 0.6;
// The harness looks at the panel 1 s after a note has ended, so this has to stay above 1 s for
// that check to find a tick.
constexpr double gap = 1.6;
constexpr int notesPerTake = 5;

struct Instrument
{
    int program;
    bool bass;
};
const Instrument cleanElectric { 27, false }, steelGuitar { 25, false }, nylonGuitar { 24, false };
const Instrument fingerBass { 33, true }, pickBass { 34, true }, fretlessBass { 35, true };
const Instrument* const allInstruments[] = { &cleanElectric, &steelGuitar, &nylonGuitar, &fingerBass, &pickBass, &fretlessBass };

struct PlayedNote
{
    const Instrument* instrument;
    int midi;
    double start = 0.0, release = 0.0, peakDb = -12.0;
    // Consecutive notes with the same number form one chord and share one truth entry; -1 marks a
    // note on its own.
    int chord = -1;
};

struct RecordedPlan
{
    std::string condition;
    Background background;
    std::vector<PlayedNote> notes;
    double length = 0.0;
};

struct Planner
{
    std::mt19937 engine { 4242u };
    std::vector<RecordedPlan> plans;

    // Keeps the top 21 bits of a draw and divides by 2^21, so lo can occur and hi cannot. The C++
    // standard fixes the engine's sequence but not the results of the library's distributions, so
    // this gives the same plans everywhere. An added draw changes the levels of everything planned
    // after it.
    double uniform (double lo, double hi) { return lo + (hi - lo) * ((double) (engine() >> 11) / 2097152.0); }

    // Single notes, each followed by the background alone; quiet notes start at once.
    void singles (const std::string& condition, const std::vector<std::pair<const Instrument*, int>>& notes, Background bg)
    {
        // The condition's name alone selects the quiet layout. Its fixed level of -40 dB draws
        // nothing from the engine.
        const bool quiet = condition == "quiet-nolead";
        RecordedPlan plan { condition, bg, {}, 0.0 };
        double t = quiet ? 0.0 : leadIn;
        for (const auto& [instrument, midi] : notes)
        {
            const double length = instrument->bass ? 3.0 : 2.4;
            plan.notes.push_back ({ instrument, midi, t, t + length, quiet ? -40.0 : uniform (-18.0, -6.0) });
            // The gap follows the last note too: two bass notes run from 0.6 to 3.6 s and from 5.2
            // to 8.2 s, and the take ends at 9.8 s.
            t += length + gap;
        }
        plan.length = t;
        plans.push_back (plan);
    }

    // String changes at equal levels: the old string is muted as the new one is plucked.
    void changes (const std::vector<std::pair<const Instrument*, std::pair<int, int>>>& pairs, Background bg)
    {
        RecordedPlan plan { "change-muted", bg, {}, 0.0 };
        double t = leadIn;
        for (const auto& [instrument, fromTo] : pairs)
        {
            const double peak = uniform (-16.0, -8.0), first = uniform (1.2, 1.8);
            plan.notes.push_back ({ instrument, fromTo.first, t, t + first, peak });
            // Starts exactly where the first note is released, so the harness finds a gap of 0 s
            // between them and scores a string change.
            plan.notes.push_back ({ instrument, fromTo.second, t + first, t + first + 1.8, peak });
            t += first + 1.8 + gap;
        }
        plan.length = t;
        plans.push_back (plan);
    }

    // Strummed E major chords (downstrokes, the strings 15 ms apart, muted together).
    void chords (const Instrument* guitar, int count, Background bg)
    {
        static const int eMajor[] = { 40, 47, 52, 56, 59, 64 };
        RecordedPlan plan { "chord", bg, {}, 0.0 };
        double t = leadIn;
        for (int c = 0; c < count; ++c)
        {
            const double peak = uniform (-18.0, -12.0);
            // The sixth string starts 75 ms after the first, yet all end at t + 2.4 s. The number
            // c lets renderRecordedTakes fold them into one truth entry.
            for (size_t s = 0; s < std::size (eMajor); ++s)
                plan.notes.push_back ({ guitar, eMajor[s], t + 0.015 * (double) s, t + 2.4, peak, c });
            t += 2.4 + gap;
        }
        plan.length = t;
        plans.push_back (plan);
    }
};

std::vector<RecordedPlan> planQuick()
{
    Planner p;
    p.singles ("clean", { { &cleanElectric, 40 }, { &cleanElectric, 73 }, { &cleanElectric, 76 }, { &steelGuitar, 40 } }, {});
    p.singles ("clean", { { &fingerBass, 28 }, { &fingerBass, 33 }, { &fingerBass, 40 } }, {});
    p.singles ("clean", { { &nylonGuitar, 66 }, { &nylonGuitar, 67 } }, {}); // a faint line an octave under, late
    p.singles ("quiet-nolead", { { &cleanElectric, 64 } }, humAt (50.0, -70.0));
    p.singles ("quiet-nolead", { { &cleanElectric, 79 } }, humAt (60.0, -70.0));
    p.singles ("quiet-nolead", { { &cleanElectric, 88 } }, humAt (50.0, -70.0));
    p.changes ({ { &cleanElectric, { 40, 45 } }, { &fingerBass, { 33, 38 } }, { &cleanElectric, { 47, 53 } }, { &cleanElectric, { 55, 50 } } }, {});
    p.singles ("buzz-end", { { &cleanElectric, 45 } }, humAt (60.0, -50.0, true));
    p.singles ("offgrid-end", { { &fingerBass, 33 } }, humAt (49.6, -50.0));
    p.chords (&cleanElectric, 1, {});
    return p.plans;
}

// One Planner serves all the instruments, so its random draws run on from one to the next.
std::vector<RecordedPlan> planFull()
{
    Planner p;
    const double offGrid[] = { 49.6, 50.4, 59.6, 60.4, 49.7 };
    for (const auto* instrument : allInstruments)
    {
        // This makes 28 notes for a bass and 47 for a guitar.
        const int low = instrument->bass ? 28 : 40, high = instrument->bass ? 55 : 86;
        std::vector<std::pair<const Instrument*, int>> all;
        for (int m = low; m <= high; ++m)
            all.push_back ({ instrument, m });

        // Thins the range out: every (3, 1) on a bass gives 29, 32, 35 and so on up to 53.
        // Different offsets put the conditions on different notes.
        const auto every = [&all] (size_t step, size_t offset)
        {
            std::vector<std::pair<const Instrument*, int>> picked;
            for (size_t i = offset; i < all.size(); i += step)
                picked.push_back (all[i]);
            return picked;
        };
        // Cuts a list into takes of five notes; 47 guitar notes give nine full takes and one of
        // two. The background is asked for per take, so it can alternate.
        const auto inTakes = [&p] (const std::string& condition, const std::vector<std::pair<const Instrument*, int>>& notes,
                                   const std::function<Background (int)>& background)
        {
            for (size_t i = 0, take = 0; i < notes.size(); i += notesPerTake, ++take)
                p.singles (condition, { notes.begin() + (std::ptrdiff_t) i, notes.begin() + (std::ptrdiff_t) std::min (notes.size(), i + notesPerTake) },
                           background ((int) take));
        };

        inTakes ("clean", all, [] (int) { return Background {}; });
        // Offsets 0 and 1 share the range out between the two hums, so each note meets exactly one
        // of them.
        inTakes ("hum50", every (2, 0), [] (int) { return humAt (50.0, -50.0); });
        inTakes ("hum60", every (2, 1), [] (int) { return humAt (60.0, -50.0); });
        Background noise;
        noise.noiseRmsDb = -60.0;
        inTakes ("noise-end", every (3, 1), [noise] (int) { return noise; });
        inTakes ("buzz-end", every (4, 2), [] (int take) { return humAt (take % 2 == 0 ? 60.0 : 50.0, -50.0, true); });
        inTakes ("offgrid-end", every (4, 3), [&offGrid] (int take) { return humAt (offGrid[take % 5], -50.0); });
        // Each quiet note gets a take to itself, because only the first note of a take has no
        // background before it.
        int n = 0;
        for (const auto& note : every (3, 0))
            p.singles ("quiet-nolead", { note }, humAt (n++ % 2 == 0 ? 50.0 : 60.0, -70.0));

        // Neighbouring open strings, both ways, and a fretted step on each.
        const std::vector<int> strings = instrument->bass ? std::vector<int> { 28, 33, 38, 43 } : std::vector<int> { 40, 45, 50, 55, 59, 64 };
        std::vector<std::pair<const Instrument*, std::pair<int, int>>> pairs;
        // Six strings give five neighbouring pairs and so 15 changes, split into takes of 4, 4, 4
        // and 3. Strings 40 and 45 give 40 to 45, 45 to 40 and 42 to 48.
        for (size_t s = 0; s + 1 < strings.size(); ++s)
        {
            pairs.push_back ({ instrument, { strings[s], strings[s + 1] } });
            pairs.push_back ({ instrument, { strings[s + 1], strings[s] } });
            pairs.push_back ({ instrument, { strings[s] + 2, strings[s + 1] + 3 } });
        }
        for (size_t i = 0, take = 0; i < pairs.size(); i += 4, ++take)
            p.changes ({ pairs.begin() + (std::ptrdiff_t) i, pairs.begin() + (std::ptrdiff_t) std::min (pairs.size(), i + 4) },
                       take % 3 == 0 ? Background {} : humAt (take % 3 == 1 ? 50.0 : 60.0, -50.0));

        if (! instrument->bass)
            p.chords (instrument, 3, instrument == &cleanElectric ? humAt (60.0, -50.0, true) : Background {});
    }
    return p.plans;
}

// Places one rendered note: scaled to its peak, muted at release (6 ms).
void placeNote (std::vector<float>& out, const RenderedNote& rendered, const PlayedNote& note)
{
    const int begin = (int) std::lround (note.start * rate);
    const int releaseAt = (int) std::lround (note.release * rate);
    // The note stops at the end of the take, 60 ms after its release or at the end of its samples,
    // whichever comes first. After 60 ms the 6 ms decay is down to exp (-10), about -87 dB, so the
    // cut drops next to nothing.
    const int end = std::min ({ (int) out.size(), releaseAt + (int) (0.06 * rate), begin + (int) rendered.samples.size() });
    if (end <= begin)
        return;

    // The peak is taken from the part before the release only, and the tiny start value avoids a
    // division by zero on silent samples.
    float peak = 1.0e-30f;
    for (int i = begin; i < std::min (end, releaseAt); ++i)
        peak = std::max (peak, std::abs (rendered.samples[(size_t) (i - begin)]));
    const double scale = std::pow (10.0, note.peakDb / 20.0) / peak;
    for (int i = begin; i < end; ++i)
    {
        double g = scale;
        if (i >= releaseAt)
            g *= std::exp (-(double) (i - releaseAt) / (0.006 * rate));
        // Adds to what is there, since the strings of a chord overlap, as do a muted note's tail
        // and the next note.
        out[(size_t) i] += (float) (rendered.samples[(size_t) (i - begin)] * g);
    }
}
} // namespace

bool renderRecordedTakes (bool quick, const juce::File& scratch, const std::function<bool (const Take&)>& onTake, juce::String& error)
{
    const auto plans = quick ? planQuick() : planFull();
    if (! scratch.createDirectory())
    {
        error = "cannot create " + scratch.getFullPathName();
        return false;
    }

    int counter = 0;
    for (auto set : { SampleSet::timgm, SampleSet::freepats })
    {
        // Each instrument's notes rendered once, each detuned by its own amount.
        std::map<const Instrument*, std::map<int, size_t>> index;
        std::map<const Instrument*, std::vector<NoteRequest>> requests;
        std::mt19937 engine (set == SampleSet::timgm ? 11u : 23u);
        for (const auto& plan : plans)
            for (const auto& note : plan.notes)
                if (index[note.instrument].count (note.midi) == 0)
                {
                    // Stored before the push, while the size is still the new entry's position.
                    // The bank keeps the order of the requests, so the same position finds the
                    // rendered note.
                    index[note.instrument][note.midi] = requests[note.instrument].size();
                    // 24 bits of a draw cover -25 up to just under +25 cents. The first plan that
                    // asks for a note fixes its detune, and later uses share that rendering.
                    const double cents = note.chord >= 0 ? 0.0 : -25.0 + 50.0 * (double) (engine() >> 8) / 16777216.0;
                    requests[note.instrument].push_back ({ note.midi, cents, 100 });
                }

        std::map<const Instrument*, NoteBank> banks;
        // This map is ordered by address, which does not touch the detunes: they were drawn above
        // in the order of the plans.
        for (const auto& [instrument, wanted] : requests)
            if (! renderNoteBank (set, instrument->program, wanted, rate, scratch, banks[instrument], error))
                return false;

        std::map<std::string, int> perCondition;
        for (const auto& plan : plans)
        {
            Take take;
            take.condition = plan.condition;
            // Numbers run on across the instruments of a set and start again with the next set,
            // whose name keeps the files apart: timgm-clean-1.wav, freepats-clean-1.wav.
            take.name = std::string (sampleSetName (set)) + "-" + plan.condition + "-" + std::to_string (++perCondition[plan.condition]) + ".wav";
            take.sampleRate = rate;
            take.samples.assign ((size_t) (plan.length * rate), 0.0f);
            for (size_t n = 0; n < plan.notes.size(); ++n)
            {
                const auto& note = plan.notes[n];
                const auto& rendered = banks[note.instrument].notes[index[note.instrument][note.midi]];
                placeNote (take.samples, rendered, note);
                // A chord's first string opens the entry and the others can only lower its pitch.
                // The entry so ends up with the first string's start, the common release and the
                // lowest first partial.
                if (note.chord >= 0 && n > 0 && plan.notes[n - 1].chord == note.chord)
                    take.notes.back().hz = std::min (take.notes.back().hz, rendered.firstPartialHz);
                else
                    take.notes.push_back ({ note.start, note.release, rendered.firstPartialHz, rendered.steady });
            }
            // The counter runs on over both sets, so the seeds are 713, 726, 739 and so on, and no
            // two takes get the same one.
            addBackground (take.samples, rate, plan.background, 700u + (unsigned) ++counter * 13u);
            if (! onTake (take))
                return false;
        }
    }
    return true;
}
} // namespace velmora::tunerbench
