#include "dsp/Checksum.h"
#include "dsp/PortableMath.h" // the input and settings, made alike on every platform
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

// The audio path must stay bit for bit what it is: these renders drive the processor through a
// long, busy automation sequence, the way a host would, and compare checksums of everything it
// produces (audio, meters and the tuner capture stream) with the values the reference
// implementation gave. The float output hides most differences in the last bits of the double
// arithmetic; the engine's checksum test (dsp) looks at those.
namespace
{
using dsptest::Checksum;
using dsptest::RenderPlan;
using testutil::setPlain;

// A DI-like take: plucked notes with a few partials that decay, pauses in which only a faint
// hiss remains (so the gate opens and closes), the two channels slightly different, and a few
// non-finite samples.
struct Take
{
    double rate;

    float sample (int channel, long long i) const
    {
        if (i % 7919 == 4000)
            return channel == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();

        const double t = (double) i / rate;
        const long long noteLength = (long long) (0.37 * rate);
        const long long note = i / noteLength;
        const double since = (double) (i % noteLength) / rate;
        const double f0 = 41.2 * velmora::portable::pow (2.0, (double) ((note * 7) % 30) / 12.0);
        const bool pause = note % 4 == 3;

        double x = 0.0;
        if (! pause)
            for (int h = 1; h <= 5; ++h)
                x += velmora::portable::sin (2.0 * 3.14159265358979323846 * f0 * h * t + 0.3 * h * channel) / (h * (1.0 + channel * 0.2 * h));
        x *= 0.4 * velmora::portable::exp (-since * 3.0);

        // Deterministic hiss, about -70 dBFS.
        const auto n = (std::uint32_t) (i * 2654435761ull + (std::uint64_t) channel * 40503u);
        x += 3e-4 * ((double) (n >> 8) / 16777216.0 - 0.5);
        return (float) x;
    }
};

struct Case
{
    const char* name;
    double rate;
    bool mono;
    std::vector<int> blockSizes; // cycled
    double reprepareRate;        // a second prepareToPlay at this rate, half way through
    const char* audioChecksum;
    const char* captureChecksum;
};

// Every parameter, with a random plain value from its range (frequencies spread evenly in
// log frequency). The values only go through the host's route, as automation would.
void setRandom (VelmoraProcessor& p, int which, std::mt19937& rng)
{
    const auto uniform = [&rng] (double lo, double hi) { return lo + (hi - lo) * (double) (rng() % 100001) / 100000.0; };
    const auto logUniform = [&] (double lo, double hi) { return lo * velmora::portable::pow (hi / lo, uniform (0.0, 1.0)); };
    const auto toggle = [&rng] { return (float) (rng() % 2); };

    switch (which)
    {
        case 0: setPlain (p, "input", (float) uniform (-24.0, 24.0)); break;
        case 1: setPlain (p, "output", (float) uniform (-24.0, 24.0)); break;
        case 2: setPlain (p, "gateOn", toggle()); break;
        case 3: setPlain (p, "threshold", (float) uniform (-80.0, 0.0)); break;
        case 4: setPlain (p, "speed", (float) uniform (0.0, 100.0)); break;
        case 5: setPlain (p, "gateMode", toggle()); break;
        case 6: setPlain (p, "eqOn", toggle()); break;
        case 7: setPlain (p, "lowHz", (float) logUniform (20.0, 500.0)); break;
        case 8: setPlain (p, "lowSlope", (float) (rng() % 5)); break;
        case 9: setPlain (p, "mudHz", (float) logUniform (150.0, 5000.0)); break;
        case 10: setPlain (p, "mudDb", rng() % 4 == 0 ? 0.0f : (float) uniform (-12.0, 12.0)); break;
        case 11: setPlain (p, "highHz", rng() % 4 == 0 ? 20000.0f : (float) logUniform (1000.0, 20000.0)); break;
        case 12: setPlain (p, "highSlope", (float) (rng() % 5)); break;
        case 13: setPlain (p, "tunerMute", toggle()); break;
        case 14: p.setTunerOpen (rng() % 2 == 0); break;
        default: break;
    }
}
constexpr int numAutomated = 15;
constexpr bool isSlope (int which) { return which == 8 || which == 12; }

struct Render
{
    Checksum audio, capture;
    long long frames = 0;
    long long capturedValues = 0;
};

// About 19 s of audio in the stretches of RenderPlan, with a 15 s hold. wideLanes false keeps
// the engine's equaliser to two lanes on any processor.
Render render (const Case& c, bool wideLanes)
{
    VelmoraProcessor p;
    p.useWideLanes (wideLanes);
    EXPECT_EQ (p.getEngine().usesWideLanes(), wideLanes) << "the render did not take the lanes it was asked for";
    if (c.mono)
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        if (! p.setBusesLayout (mono))
            ADD_FAILURE() << "mono layout refused";
    }

    std::mt19937 rng (20240611u);
    double rate = c.rate;
    const auto prepare = [&] (double newRate)
    {
        rate = newRate;
        p.prepareToPlay (rate, 1024);
        p.getTunerWorker().stopThread (2000); // the capture FIFO keeps what the tap writes
    };

    // A non-default start, then the first prepare.
    for (int i = 0; i < numAutomated; ++i)
        setRandom (p, i, rng);
    prepare (c.rate);

    // Two buffer channels even for the mono layout: the second must come back cleared.
    juce::AudioBuffer<float> storage (2, 1024);
    juce::MidiBuffer midi;
    std::vector<float> captured (TunerCapture::capacity);
    Render result;
    long long pos = 0, nextEvent = 0;
    size_t blockIndex = 0;
    bool reprepared = false;

    const RenderPlan plan { 15.0 };
    while ((double) pos < plan.length() * c.rate)
    {
        const double t = (double) pos / c.rate;
        if (! reprepared && t >= plan.secondPrepare())
        {
            prepare (c.reprepareRate);
            reprepared = true;
        }

        if (pos >= nextEvent)
        {
            const auto stretch = plan.at (t);
            if (stretch == RenderPlan::hold)
            {
                // The mid gain glides to exactly 0 dB, where the bell becomes a pass-through
                // while its state still rings.
                setPlain (p, "mudDb", 0.0f);
                nextEvent = (long long) (plan.oneAtATimeStart() * c.rate);
            }
            else if (stretch == RenderPlan::oneAtATime)
            {
                setRandom (p, (int) (rng() % numAutomated), rng);
                nextEvent = pos + (long long) ((0.02 + 0.1 * (double) (rng() % 1000) / 1000.0) * rate);
            }
            else
            {
                for (int i = 0; i < numAutomated; ++i)
                    if (rng() % 3 != 0 && ! (stretch == RenderPlan::everythingButSlopes && isSlope (i)))
                        setRandom (p, i, rng);
                nextEvent = pos + (long long) ((0.01 + 0.06 * (double) (rng() % 1000) / 1000.0) * rate);
            }
        }

        const int n = c.blockSizes[blockIndex++ % c.blockSizes.size()];
        juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), 2, n);
        const Take take { rate };
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                block.setSample (ch, i, take.sample (ch, pos + i));

        p.processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                result.audio.add (block.getSample (ch, i));
        result.audio.add (p.takeInputPeak());
        result.audio.add (p.takeOutputPeak());
        result.audio.add (p.getGainReductionDb());

        const int values = p.getTunerCapture().read (captured.data(), (int) captured.size());
        for (int i = 0; i < values; ++i)
            result.capture.add (captured[(size_t) i]);
        result.capturedValues += values;

        pos += n;
        result.frames += n;
    }
    return result;
}

const Case checksumCases[] = {
    { "48 kHz stereo, mixed blocks", 48000.0, false, { 512, 1, 7, 31, 64, 333, 2, 128 }, 44100.0,
      "0xacfe5280761e2f1a", "0xc8e204613b3b58b8" },
    { "44.1 kHz stereo, tiny blocks", 44100.0, false, { 1, 1, 1, 2, 3, 5, 8, 13, 256 }, 44100.0,
      "0xf43f2d2697a498b7", "0xcc0592a73ac38fa0" },
    { "96 kHz stereo, large and odd blocks", 96000.0, false, { 1024, 17, 480 }, 48000.0,
      "0x3333e7fbcaf56d94", "0xc10e02ab76b258fc" },
    { "48 kHz mono, mixed blocks", 48000.0, true, { 97, 1, 256, 32 }, 96000.0,
      "0x1b60f24a5aa9fef6", "0x0106f82241f7801c" },
    { "44.1 kHz mono, small blocks", 44100.0, true, { 1, 3, 64, 5 }, 44100.0,
      "0x3b6c552779f4bcb9", "0xa7a0b390dd591a76" },
};

void expectChecksums (bool wideLanes)
{
    for (const auto& c : checksumCases)
    {
        SCOPED_TRACE (c.name);
        const auto r = render (c, wideLanes);
        EXPECT_GT (r.capturedValues, 0);
        EXPECT_EQ (r.audio.hex(), c.audioChecksum) << r.frames << " frames";
        EXPECT_EQ (r.capture.hex(), c.captureChecksum) << r.capturedValues << " capture values";
    }
}

TEST (RenderChecksum, AudioMetersAndCaptureStayBitIdenticalUnderBusyAutomation)
{
    expectChecksums (false);
}

// The same numbers with the equaliser's cut filters two sections at a time in four lanes.
TEST (RenderChecksum, FourLanesGiveTheSameNumbers)
{
    if (! dsptest::fourLanesAvailable())
        GTEST_SKIP() << "no four lanes here: built without them, or the processor lacks AVX";
    expectChecksums (true);
}
} // namespace
