/*
 * Turns a list of wanted notes into separate, measured recordings with the help of an external
 * renderer. renderNoteBank writes a MIDI file with one note in each five-second slot, runs
 * fluidsynth or timidity on it, reads the WAV back and cuts it at the same slot times.
 * measurePartial then finds the pitch each note really has, and whether it holds. The times in
 * noteBankMidi and in the cutting loop have to agree, or the notes are cut in the wrong places.
 */
#include "SampledNotes.h"

#include "AudioFiles.h"
#include "dsp/MathConstants.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace velmora::tunerbench
{
namespace
{
constexpr double releaseSeconds = 1.0; // between one note's release and the next note
constexpr int ticksPerSecond = 1000;   // the MIDI file's tempo: one tick is one millisecond

const char* const soundFontPath = "/usr/share/sounds/sf2/TimGM6mb.sf2";
const char* const freepatsConfigPath = "/etc/timidity/freepats.cfg";

// A type 0 Standard MIDI File, one track, with its events in time order.
class MidiWriter
{
public:
    // The file stores the time since the previous event, so ticks must not decrease from one call
    // to the next. The bytes have to include the status byte.
    void event (int tick, std::initializer_list<int> bytes)
    {
        writeVariable (tick - lastTick);
        lastTick = tick;
        for (int b : bytes)
            track.push_back ((char) b);
    }

    std::string file() const
    {
        std::string out = "MThd";
        appendBig (out, 6, 4);
        appendBig (out, 0, 2); // format 0
        appendBig (out, 1, 2); // one track
        appendBig (out, ticksPerSecond / 2, 2); // ticks per quarter at 120 bpm: 1 ms ticks
        out += "MTrk";
        std::string body = track;
        // The explicit length is needed because the text begins with a zero byte, which would
        // otherwise end it. These bytes count towards the track length written next.
        body += std::string ("\x00\xff\x2f\x00", 4); // end of track
        appendBig (out, (int) body.size(), 4);
        return out + body;
    }

private:
    static void appendBig (std::string& out, int value, int bytes)
    {
        for (int i = bytes - 1; i >= 0; --i)
            out.push_back ((char) ((value >> (8 * i)) & 0xff));
    }

    // Splits the value into groups of 7 bits, lowest first, sets the top bit on all but the
    // lowest, and writes them in reverse. 1000 gives 0x68 and then 0x87, stored as 0x87 0x68. Five
    // bytes are enough for a 32-bit int.
    void writeVariable (int value)
    {
        char bytes[5];
        int n = 0;
        bytes[n++] = (char) (value & 0x7f);
        while ((value >>= 7) > 0)
            bytes[n++] = (char) ((value & 0x7f) | 0x80);
        while (n > 0)
            track.push_back (bytes[--n]);
    }

    std::string track;
    int lastTick = 0;
};

std::string noteBankMidi (int program, const std::vector<NoteRequest>& requests)
{
    MidiWriter midi;
    midi.event (0, { 0xc0, program });
    // Pitch-bend range 2 semitones (RPN 0), the General MIDI default, set anyway.
    midi.event (0, { 0xb0, 101, 0 });
    midi.event (0, { 0xb0, 100, 0 });
    midi.event (0, { 0xb0, 6, 2 });
    midi.event (0, { 0xb0, 38, 0 });
    // No reverb or chorus sends.
    midi.event (0, { 0xb0, 91, 0 });
    midi.event (0, { 0xb0, 93, 0 });

    // A slot is 5000 ticks, so notes start at 500, 5500, 10500 and so on. renderNoteBank works
    // these times out again in seconds; change both together.
    const int slot = (int) std::lround ((NoteBank::holdSeconds + releaseSeconds) * ticksPerSecond);
    int tick = ticksPerSecond / 2;
    for (const auto& r : requests)
    {
        // 8192 is no bend and 200 cents is the full range set above: +25 cents gives 8192 + 1024 =
        // 9216, sent as the low 7 bits, 0, and the high 7 bits, 72.
        const int bend = std::clamp (8192 + (int) std::lround (r.cents / 200.0 * 8192.0), 0, 16383);
        // Sent 20 ms ahead so that the attack already has its pitch, and late enough that the
        // previous note was released 980 ms before.
        midi.event (tick - 20, { 0xe0, bend & 0x7f, bend >> 7 });
        midi.event (tick, { 0x90, r.midi, std::clamp (r.velocity, 1, 127) });
        midi.event (tick + (int) (NoteBank::holdSeconds * ticksPerSecond), { 0x80, r.midi, 0 });
        tick += slot;
    }
    // Stretches the track to the end of the last slot, so the last note also has its second of
    // release.
    midi.event (tick, { 0xb0, 123, 0 });
    return midi.file();
}

bool runRenderer (const juce::StringArray& command, juce::String& error)
{
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdErr))
    {
        error = "cannot start " + command[0];
        return false;
    }
    // The output is read to its end before waiting, so a renderer that writes a lot cannot stall
    // on a full pipe.
    const auto output = process.readAllProcessOutput();
    if (! process.waitForProcessToFinish (120000) || process.getExitCode() != 0)
    {
        error = command[0] + " failed: " + output.substring (0, 300);
        return false;
    }
    return true;
}

// Blackman-Harris windowed magnitude of x at hz.
double magnitudeAt (const float* x, int n, double sampleRate, double hz)
{
    const std::complex<double> rotate = std::polar (1.0, -twoPi * hz / sampleRate);
    const std::complex<double> rotateWindow = std::polar (1.0, twoPi / (n - 1));
    std::complex<double> phasor (1.0, 0.0), w1 (1.0, 0.0), sum;
    for (int i = 0; i < n; ++i)
    {
        // w1 turns once over the window, so the real parts of w1, its square and its cube are the
        // cosines of one, two and three times the angle. This saves a cosine call per sample.
        const std::complex<double> w2 = w1 * w1, w3 = w2 * w1;
        const double w = 0.35875 - 0.48829 * w1.real() + 0.14128 * w2.real() - 0.01168 * w3.real();
        sum += (w * x[i]) * phasor;
        phasor *= rotate;
        w1 *= rotateWindow;
        if ((i & 1023) == 1023) // keep the rotating phasors on the unit circle
        {
            phasor /= std::abs (phasor);
            w1 /= std::abs (w1);
        }
    }
    return std::abs (sum);
}
} // namespace

const char* sampleSetName (SampleSet set) { return set == SampleSet::timgm ? "timgm" : "freepats"; }

bool sampleSetAvailable (SampleSet set)
{
    if (set == SampleSet::timgm)
        return juce::File (soundFontPath).existsAsFile() && juce::File ("/usr/bin/fluidsynth").existsAsFile();
    return juce::File (freepatsConfigPath).existsAsFile() && juce::File ("/usr/bin/timidity").existsAsFile();
}

double measurePartial (const std::vector<float>& samples, int from, int to, double sampleRate, double expectedHz)
{
    from = std::max (0, from);
    to = std::min ((int) samples.size(), to);
    const int n = to - from;
    // A result of 0 means too few samples to measure.
    if (n < 64)
        return 0.0;
    const float* x = samples.data() + from;

    // Coarse: 2-cent steps over +-70 cents; then golden section around the best step.
    double bestCents = 0.0, bestMagnitude = -1.0;
    for (double c = -70.0; c <= 70.0; c += 2.0)
    {
        const double m = magnitudeAt (x, n, sampleRate, expectedHz * std::exp2 (c / 1200.0));
        if (m > bestMagnitude)
        {
            bestMagnitude = m;
            bestCents = c;
        }
    }

    const double ratio = 0.6180339887498949;
    // The coarse steps are 2 cents apart, so the peak lies within one step either side of the best
    // one. A wider step needs a wider bracket.
    double lo = bestCents - 2.0, hi = bestCents + 2.0;
    double a = hi - ratio * (hi - lo), b = lo + ratio * (hi - lo);
    const auto at = [&] (double c) { return magnitudeAt (x, n, sampleRate, expectedHz * std::exp2 (c / 1200.0)); };
    double ma = at (a), mb = at (b);
    while (hi - lo > 0.005)
    {
        // The larger probe shows which end can be dropped. With the golden ratio the surviving
        // probe falls where one of the next two is needed, so each round costs a single new
        // evaluation.
        if (ma > mb)
        {
            hi = b;
            b = a;
            mb = ma;
            a = hi - ratio * (hi - lo);
            ma = at (a);
        }
        else
        {
            lo = a;
            a = b;
            ma = mb;
            b = lo + ratio * (hi - lo);
            mb = at (b);
        }
    }
    // 14 rounds shrink the bracket from 4 cents to below 0.005, so its middle is within 0.0025
    // cents of either end.
    return expectedHz * std::exp2 (0.5 * (lo + hi) / 1200.0);
}

bool renderNoteBank (SampleSet set, int program, const std::vector<NoteRequest>& requests, double sampleRate,
                     const juce::File& scratch, NoteBank& bank, juce::String& error)
{
    if (! sampleSetAvailable (set))
    {
        error = juce::String ("the ") + sampleSetName (set) + " instruments or their renderer are not installed";
        return false;
    }

    // The names hold only the set and the program, so calls that share a scratch folder must run
    // one after another.
    const auto base = juce::String (sampleSetName (set)) + "-" + juce::String (program);
    const auto midiFile = scratch.getChildFile (base + ".mid");
    const auto wavFile = scratch.getChildFile (base + ".wav");
    const auto midi = noteBankMidi (program, requests);
    if (! midiFile.replaceWithData (midi.data(), midi.size()))
    {
        error = "cannot write " + midiFile.getFullPathName();
        return false;
    }

    const auto rate = juce::String ((int) sampleRate);
    juce::StringArray command;
    if (set == SampleSet::timgm)
        command.addArray ({ "fluidsynth", "-n", "-i", "-q", "-R", "0", "-C", "0", "-g", "0.5", "-r", rate, "-T", "wav", "-O",
                            "float", "-F", wavFile.getFullPathName(), soundFontPath, midiFile.getFullPathName() });
    else
        command.addArray ({ "timidity", "-c", freepatsConfigPath, "-s", rate, "-OwM", "--preserve-silence", "--reverb=d",
                            "--chorus=d", "-EFvlpf=d", "-m", "0", "-o", wavFile.getFullPathName(), midiFile.getFullPathName() });
    if (! runRenderer (command, error))
        return false;

    auto reader = cli::openAudioFile (wavFile, error);
    if (reader == nullptr)
        return false;
    const int length = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> audio ((int) reader->numChannels, length);
    reader->read (&audio, 0, length, 0, true, true);
    // The reader is let go before the file it reads is deleted.
    reader.reset();
    midiFile.deleteFile();
    wavFile.deleteFile();

    bank.sampleRate = sampleRate;
    bank.notes.clear();
    const double slot = NoteBank::holdSeconds + releaseSeconds;
    const int hold = (int) (NoteBank::holdSeconds * sampleRate);
    for (size_t i = 0; i < requests.size(); ++i)
    {
        // The note from its onset: the first sample within 40 dB of its peak after the note-on.
        const int nominal = (int) std::lround ((0.5 + slot * (double) i) * sampleRate);
        const int searchEnd = std::min (length, nominal + hold);
        float peak = 0.0f;
        std::vector<float> mono ((size_t) std::max (0, searchEnd - nominal));
        for (int s = nominal; s < searchEnd; ++s)
        {
            float v = 0.0f;
            for (int c = 0; c < audio.getNumChannels(); ++c)
                v += audio.getSample (c, s);
            mono[(size_t) (s - nominal)] = v / (float) audio.getNumChannels();
            peak = std::max (peak, std::abs (mono[(size_t) (s - nominal)]));
        }
        // This also catches a recording that ends before the note's slot, since mono is then empty
        // and the peak stays 0.
        if (! (peak > 0.0f))
        {
            error = juce::String ("program ") + juce::String (program) + " of " + sampleSetName (set) + " gave no sound for note "
                    + juce::String (requests[i].midi);
            return false;
        }
        size_t onset = 0;
        // The peak sample itself ends this loop, so the onset is always inside the note.
        while (onset < mono.size() && std::abs (mono[onset]) < 0.01f * peak)
            ++onset;

        RenderedNote note;
        note.samples.assign (mono.begin() + (std::ptrdiff_t) onset, mono.end());
        // Only the centre of the search. Note 40 with +25 cents gives about 83.61 Hz.
        const double nominalHz = 440.0 * std::exp2 ((requests[i].midi + requests[i].cents / 100.0 - 69.0) / 12.0);
        const int from = (int) (0.3 * sampleRate), to = (int) (2.5 * sampleRate);
        note.firstPartialHz = measurePartial (note.samples, from, to, sampleRate, nominalHz);
        // Steady: the attack's pitch, the early sustain's and the late sustain's within 1 cent.
        const int attack = (int) (0.1 * sampleRate), middle = (from + to) / 2;
        // The three spans are 0.1 to 0.8 s, 0.3 to 1.4 s and 1.4 to 2.5 s after the onset.
        const double parts[] = { measurePartial (note.samples, attack, from + (int) (0.5 * sampleRate), sampleRate, nominalHz),
                                 measurePartial (note.samples, from, middle, sampleRate, nominalHz),
                                 measurePartial (note.samples, middle, to, sampleRate, nominalHz) };
        note.steady = true;
        // A span too short to measure comes back as 0, whose logarithm is minus infinity, so the
        // note counts as unsteady.
        for (double part : parts)
            note.steady = note.steady && std::abs (1200.0 * std::log2 (part / note.firstPartialHz)) <= 1.0;
        bank.notes.push_back (std::move (note));
    }
    return true;
}
} // namespace velmora::tunerbench
