#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using testutil::run;
using testutil::setPlain;

constexpr double fs = 48000.0;

// A processor whose gate and EQ are out of the way, so that the trim/output/mute path is plain.
std::unique_ptr<VelmoraProcessor> makeBarePath()
{
    auto p = std::make_unique<VelmoraProcessor>();
    setPlain (*p, Param::gateOn, 0.0f);
    setPlain (*p, Param::eqOn, 0.0f);
    p->prepareToPlay (fs, 512);
    return p;
}

TEST (BlockProcessing, TrimOutputAndMuteRampWithAFiveMillisecondTimeConstant)
{
    struct Case
    {
        const char* what;
        std::function<void (VelmoraProcessor&)> change;
        double from, to;
    };
    const Case cases[] = {
        { "input +6 dB", [] (VelmoraProcessor& p) { setPlain (p, Param::input, 6.0f); }, 1.0, testutil::dbToGain (6.0) },
        { "output -12 dB", [] (VelmoraProcessor& p) { setPlain (p, Param::output, -12.0f); }, 1.0, testutil::dbToGain (-12.0) },
        { "tuner mute", [] (VelmoraProcessor& p) { p.setTunerOpen (true); }, 1.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto p = makeBarePath();
        run (*p, 2, 480, 10, [] (long long) { return 0.25f; }); // settle at DC
        c.change (*p);

        const int n = 480; // 10 ms, two time constants
        auto out = run (*p, 2, n, 1, [] (long long) { return 0.25f; });
        const double a = std::exp (-1.0 / (fs * 0.005));
        for (int i = 0; i < n; i += 37)
        {
            const double gain = c.to + (c.from - c.to) * std::pow (a, i + 1);
            EXPECT_NEAR (out.getSample (0, i), 0.25 * gain, 1e-5) << "sample " << i;
            EXPECT_EQ (out.getSample (0, i), out.getSample (1, i));
        }
        // A ramp, not a step: the first sample moved by one smoother step only.
        EXPECT_NEAR (out.getSample (0, 0), 0.25 * (c.to + (c.from - c.to) * a), 1e-6);
    }
}

TEST (BlockProcessing, MetersAreMaxHeldAcrossBlocksAndTakenByExchange)
{
    auto p = makeBarePath();
    setPlain (*p, Param::output, -6.0f);
    p->prepareToPlay (fs, 512);

    run (*p, 2, 256, 1, [] (long long i) { return i == 10 ? 0.8f : 0.1f; });
    run (*p, 2, 256, 1, [] (long long) { return 0.3f; });
    EXPECT_FLOAT_EQ (p->getInputPeak(), 0.8f);
    EXPECT_NEAR (p->getOutputPeak(), 0.8 * testutil::dbToGain (-6.0), 1e-4);

    EXPECT_FLOAT_EQ (p->takeInputPeak(), 0.8f);
    p->takeOutputPeak();
    run (*p, 2, 256, 1, [] (long long) { return 0.3f; });
    EXPECT_FLOAT_EQ (p->getInputPeak(), 0.3f);

    p->prepareToPlay (44100.0, 512);
    EXPECT_EQ (p->getInputPeak(), 0.0f);
    EXPECT_EQ (p->getOutputPeak(), 0.0f);
    EXPECT_EQ (p->getGainReductionDb(), 0.0f);
}

TEST (BlockProcessing, NonFiniteInputIsProcessedAsSilence)
{
    const float bad[] = { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN() };
    for (float value : bad)
    {
        VelmoraProcessor p; // full chain: gate and EQ filters must not blow up
        setPlain (p, Param::mudDb, 9.0f);
        p.prepareToPlay (fs, 512);
        auto out = run (p, 2, 512, 4, [value] (long long i) { return i % 97 == 5 ? value : 0.0f; });
        EXPECT_EQ (p.getInputPeak(), 0.0f);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (out.getSample (c, i)));

        // The chain still passes audio afterwards.
        auto after = run (p, 2, 512, 20, [] (long long i) { return testutil::sine (440.0, fs, i); });
        EXPECT_GT (after.getMagnitude (0, 0, 512), 0.1f);
        EXPECT_TRUE (std::isfinite (after.getMagnitude (0, 0, 512)));
    }
}

TEST (BlockProcessing, ChannelsBeyondTheProcessedCountAreCleared)
{
    auto p = makeBarePath();
    juce::MidiBuffer midi;

    // A host may hand over more buffer channels than the layout has inputs.
    juce::AudioBuffer<float> wide (4, 128);
    testutil::fill (wide, 0, [] (long long) { return 0.5f; });
    p->processBlock (wide, midi);
    EXPECT_GT (wide.getMagnitude (0, 0, 128), 0.4f);
    EXPECT_GT (wide.getMagnitude (1, 0, 128), 0.4f);
    EXPECT_EQ (wide.getMagnitude (2, 0, 128), 0.0f);
    EXPECT_EQ (wide.getMagnitude (3, 0, 128), 0.0f);
}

TEST (BlockProcessing, MonoLayoutProcessesChannelZeroOnly)
{
    VelmoraProcessor p;
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (p.setBusesLayout (mono));
    setPlain (p, Param::gateOn, 0.0f);
    setPlain (p, Param::eqOn, 0.0f);
    setPlain (p, Param::output, -6.0f);
    p.prepareToPlay (fs, 256);

    auto out = run (p, 2, 256, 4, [] (long long) { return 0.5f; });
    EXPECT_NEAR (out.getSample (0, 255), 0.5 * testutil::dbToGain (-6.0), 1e-4);
    EXPECT_EQ (out.getMagnitude (1, 0, 256), 0.0f);
}

TEST (BlockProcessing, WithoutInputChannelsTheEngineDoesNotRunAndOutputIsCleared)
{
    // The real processor refuses this layout; the subclass only lets the test reach the state a
    // misbehaving host could force.
    struct AnyLayout : VelmoraProcessor
    {
        bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
    } p;
    juce::AudioProcessor::BusesLayout noInput;
    noInput.inputBuses.add (juce::AudioChannelSet::disabled());
    noInput.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (p.setBusesLayout (noInput));
    p.prepareToPlay (fs, 256);
    ASSERT_EQ (p.getTotalNumInputChannels(), 0);

    p.publishMeters (0.7f, 0.0f, 0.0f);
    auto out = run (p, 2, 256, 2, [] (long long) { return 0.5f; });
    EXPECT_EQ (out.getMagnitude (0, 256), 0.0f);
    EXPECT_FLOAT_EQ (p.getInputPeak(), 0.7f); // meters untouched
}

TEST (BlockProcessing, PrepareResetsTheEngineAndSetsTheTunerTapForTheRate)
{
    struct Case
    {
        double rate;
        int decimation;
        double captureRate;
    };
    const Case cases[] = { { 48000.0, 4, 12000.0 }, { 44100.0, 3, 14700.0 }, { 96000.0, 8, 12000.0 },
                           { 32000.0, 2, 16000.0 }, { 22050.0, 1, 22050.0 } };

    VelmoraProcessor p;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        // 509 frames leave the decimation mid-phase and values in the capture.
        run (p, 2, 509, 3, [] (long long i) { return testutil::sine (1000.0, 48000.0, i); });
        p.prepareToPlay (c.rate, 512);
        EXPECT_EQ (p.getTunerCapture().getDecimation(), c.decimation);
        EXPECT_DOUBLE_EQ (p.getTunerCapture().getSampleRate(), c.captureRate);
        EXPECT_DOUBLE_EQ (p.getEngine().getSampleRate(), c.rate);
        EXPECT_TRUE (p.getTunerWorker().isThreadRunning());
        EXPECT_EQ (p.getTunerCapture().getFilters()[0].s1, 0.0);

        // The capture starts empty, a whole decimation period before its first value.
        EXPECT_EQ (p.getTunerCapture().getNumReady(), 0);
        run (p, 2, c.decimation - 1, 1, [] (long long) { return 0.5f; });
        EXPECT_EQ (p.getTunerCapture().getNumReady(), 0);
        run (p, 2, 1, 1, [] (long long) { return 0.5f; });
        EXPECT_EQ (p.getTunerCapture().getNumReady(), 1);
    }
    p.releaseResources();
    EXPECT_FALSE (p.getTunerWorker().isThreadRunning());
}
} // namespace

namespace
{
TEST (BlockProcessing, AnOpenGateReportsPositiveZeroGainReduction)
{
    // Readouts print the value as it is: -0 would read "-0.0 dB".
    auto p = makeBarePath(); // gate off: the effective gain is exactly 1
    run (*p, 2, 512, 2, [] (long long i) { return testutil::sine (220.0, fs, i); });
    EXPECT_EQ (p->getGainReductionDb(), 0.0f);
    EXPECT_FALSE (std::signbit (p->getGainReductionDb()));
}
} // namespace

namespace
{
TEST (BlockProcessing, EveryBlockPublishesTheGatesGainReductionAfterItsLastSample)
{
    // Default gate: on, "Tight", speed 70, threshold -50 dB. One processor through a sequence of
    // blocks, so that each step has to replace the value the previous one left.
    VelmoraProcessor p;
    p.prepareToPlay (fs, 480);
    ASSERT_EQ (p.getGainReductionDb(), 0.0f);

    const auto quiet = [] (long long i) { return testutil::sine (220.0, fs, i, 0.001f); }; // -60 dB
    const auto loud = [] (long long i) { return testutil::sine (220.0, fs, i, 0.5f); };

    struct Step
    {
        const char* what;
        std::function<void()> change;
        std::function<float (long long)> signal;
        int blocks;
        float atLeastDb, atMostDb;
    };
    const Step steps[] = {
        { "a quiet signal closes the gate", [] {}, quiet, 50, 119.0f, 120.0f },
        { "a loud signal opens it", [] {}, loud, 10, 0.0f, 0.001f },
        { "the signal stops: the gate starts to close", [] {}, [] (long long) { return 0.0f; }, 6, 1.0f, 60.0f },
        { "closed again", [] {}, quiet, 50, 119.0f, 120.0f },
        { "the gate is switched off", [&p] { setPlain (p, Param::gateOn, 0.0f); }, quiet, 10, 0.0f, 0.001f },
    };

    long long position = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.change();
        run (p, 2, 480, step.blocks, step.signal, &position);
        const float published = p.getGainReductionDb();
        EXPECT_GE (published, step.atLeastDb);
        EXPECT_LE (published, step.atMostDb);
        EXPECT_FALSE (std::signbit (published));
        // The value after the block's last sample, not a block maximum or a stale one.
        EXPECT_EQ (published, (float) p.getEngine().getGainReductionDb());
    }
}
} // namespace
