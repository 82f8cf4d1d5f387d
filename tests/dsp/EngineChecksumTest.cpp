#include "Checksum.h"
#include "dsp/PortableMath.h" // the input and settings, made alike on every platform
#include "ResponseMeasurement.h"
#include "core/tuner/TunerCapture.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>
#include <memory>
#include <random>

// The engine must compute the same numbers to the last bit, however its arithmetic is arranged.
// The float output alone would hide most differences in the double-precision internals, so after
// every block this checksum also takes every filter coefficient and state word of both channels,
// the gate's state and gain reduction, and the tuner tap's states and capture values; the
// expected values are earlier renders' checksums, so a rearrangement of the arithmetic must
// reproduce them, and any change to them is a change in the numbers the engine computes.
namespace
{
using namespace dsptest;

constexpr int numFields = 14;
constexpr bool isSlope (int field) { return field == 12 || field == 13; }

// One field of the snapshot set to a random value from its range (frequencies spread evenly
// in log frequency, the high cut at its top now and then).
void setRandom (ChainSettings& s, int field, std::mt19937& rng)
{
    const auto uniform = [&rng] (double lo, double hi) { return lo + (hi - lo) * (double) (rng() % 1000001) / 1000000.0; };
    const auto logUniform = [&] (double lo, double hi) { return lo * velmora::portable::pow (hi / lo, uniform (0.0, 1.0)); };
    const auto coin = [&rng] { return rng() % 2 == 0; };

    switch (field)
    {
        case 0: s.inputDb = uniform (-24.0, 24.0); break;
        case 1: s.outputDb = uniform (-24.0, 24.0); break;
        case 2: s.thresholdDb = uniform (-80.0, 0.0); break;
        case 3: s.speed = uniform (0.0, 100.0); break;
        case 4: s.gateOn = coin(); break;
        case 5: s.gateTight = coin(); break;
        case 6: s.eqOn = coin(); break;
        case 7: s.tunerMute = coin(); break;
        case 8: s.lowHz = logUniform (20.0, 500.0); break;
        case 9: s.highHz = rng() % 4 == 0 ? 20000.0 : logUniform (1000.0, 20000.0); break;
        case 10: s.mudHz = logUniform (150.0, 5000.0); break;
        case 11: s.mudDb = rng() % 4 == 0 ? 0.0 : uniform (-12.0, 12.0); break;
        case 12: s.lowSlope = (int) (rng() % 5); break;
        case 13: s.highSlope = (int) (rng() % 5); break;
        default: break;
    }
}

void addSection (Checksum& sum, const velmora::BiquadSection& f)
{
    for (double v : { f.b0, f.b1, f.b2, f.a1, f.a2, f.s1, f.s2 })
        sum.add (v);
}

void addEngineState (Checksum& sum, const ChainEngine& engine)
{
    for (int c = 0; c < ChainEngine::maxChannels; ++c)
    {
        const auto& f = engine.getChannelFilters (c);
        for (const auto* bank : { &f.lowCut, &f.highCut })
            for (int v = 0; v < velmora::numSlopeVariants; ++v)
                for (int i = 0; i < velmora::CutFilterBank::sectionsUsed (v); ++i)
                    addSection (sum, bank->variants[(size_t) v][(size_t) i]);
        addSection (sum, f.bell);
    }

    const auto& gate = engine.getGateState();
    for (double v : { gate.envelope, gate.gain, gate.holdCounter, engine.getGainReductionDb() })
        sum.add (v);
    sum.add (gate.open);
}

struct Case
{
    const char* name;
    double rate;
    std::vector<int> blockSizes; // cycled
    std::vector<int> channelCounts; // one per stretch of 0.25 s, cycled
    double reprepareRate;
    bool longHold; // 15 s, in which the unselected slope weights reach 0 and the resting path runs
    const char* checksum;
};

// The stretches of RenderPlan with a 1 s or a 15 s hold. Stereo runs
// the cut filters' sections two at a time where the processor allows, unless wideLanes is false.
std::string render (const Case& c, bool wideLanes)
{
    // No flush-to-zero here: the engine sets it for itself.
    const RenderPlan plan { c.longHold ? 15.0 : 1.0 };

    std::mt19937 rng (4711u);
    auto s = velmora::defaultChainSettings();
    for (int i = 0; i < numFields; ++i)
        setRandom (s, i, rng);

    auto capture = std::make_unique<TunerCapture>();
    bool tunerOpen = false;
    std::vector<float> captured (TunerCapture::capacity);

    ChainEngine engine;
    engine.useWideLanes (wideLanes);
    EXPECT_EQ (engine.usesWideLanes(), wideLanes) << "the render did not take the lanes it was asked for";
    double rate = c.rate;
    const auto prepare = [&] (double newRate)
    {
        rate = newRate;
        engine.prepare (rate, s);
        capture->prepare (rate);
    };
    prepare (c.rate);

    std::vector<float> left (1024), right (1024);
    Checksum sum;
    long long pos = 0, nextEvent = 0;
    size_t blockIndex = 0;
    bool reprepared = false;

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
                s.mudDb = 0.0;
                nextEvent = (long long) (plan.oneAtATimeStart() * c.rate);
            }
            else if (stretch == RenderPlan::oneAtATime)
            {
                setRandom (s, (int) (rng() % numFields), rng);
                nextEvent = pos + (long long) ((0.02 + 0.1 * (double) (rng() % 1000) / 1000.0) * rate);
            }
            else
            {
                for (int i = 0; i < numFields; ++i)
                    if (rng() % 3 != 0 && ! (stretch == RenderPlan::everythingButSlopes && isSlope (i)))
                        setRandom (s, i, rng);
                tunerOpen = rng() % 2 == 0;
                nextEvent = pos + (long long) ((0.01 + 0.06 * (double) (rng() % 1000) / 1000.0) * rate);
            }
        }

        const int n = c.blockSizes[blockIndex++ % c.blockSizes.size()];
        const int channels = c.channelCounts[(size_t) (t / 0.25) % c.channelCounts.size()];
        for (int i = 0; i < n; ++i)
        {
            const long long k = pos + i;
            const double x = velmora::portable::sin (0.021 * (double) k) * velmora::portable::exp (-(double) (k % 15000) / 4000.0);
            const bool pause = (k / 15000) % 3 == 2;
            left[(size_t) i] = (float) (pause ? 1e-4 * velmora::portable::sin (0.3 * (double) k) : 0.6 * x);
            right[(size_t) i] = (float) (pause ? 0.0 : 0.5 * x * velmora::portable::cos (0.0007 * (double) k));
            if (k % 10007 == 5000)
                left[(size_t) i] = std::numeric_limits<float>::infinity();
        }

        float* pointers[] = { left.data(), right.data() };
        float inPeak = -1.0f, outPeak = -1.0f;
        capture->beginBlock (tunerOpen);
        engine.process (pointers, channels, n, s, capture.get(), inPeak, outPeak);
        capture->endBlock();

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                sum.add (pointers[ch][i]);
        sum.add (inPeak);
        sum.add (outPeak);
        addEngineState (sum, engine);
        for (const auto& f : capture->getFilters())
            addSection (sum, f);
        const int values = capture->read (captured.data(), (int) captured.size());
        for (int i = 0; i < values; ++i)
            sum.add (captured[(size_t) i]);

        pos += n;
    }
    return sum.hex();
}

const Case checksumCases[] = {
    { "48 kHz, stereo with mono stretches", 48000.0, { 256, 1, 33, 512, 7 }, { 2, 2, 1, 2 }, 44100.0, false,
      "0xd08f80ba74f7fdab" },
    { "44.1 kHz, stereo, single samples", 44100.0, { 1, 2, 1, 31, 64 }, { 2 }, 96000.0, false, "0xc62618406cc188fa" },
    { "96 kHz, mono with stereo stretches", 96000.0, { 1000, 3, 128 }, { 1, 1, 2 }, 48000.0, false,
      "0x3ae9550a4d867966" },
    { "48 kHz, long hold, stereo with mono stretches", 48000.0, { 512, 5, 128 }, { 2, 2, 2, 1 }, 48000.0, true,
      "0x615f388ee11918c3" },
};

TEST (EngineChecksum, OutputAndDoublePrecisionStateStayBitIdentical)
{
    for (const auto& c : checksumCases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (render (c, false), c.checksum);
    }
}

// The same numbers with the cut filters' sections two at a time in four lanes.
TEST (EngineChecksum, FourLanesGiveTheSameNumbers)
{
    if (! fourLanesAvailable())
        GTEST_SKIP() << "no four lanes here: built without them, or the processor lacks AVX";

    for (const auto& c : checksumCases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (render (c, true), c.checksum);
    }
}
} // namespace
