#include "ToneSignals.h"
#include "support/ProcessorHarness.h"
#include "support/RealtimeAssertions.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace
{
constexpr int blockSize = 512;

double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

// Polls a condition that another thread makes true; the deadline only catches a hang.
template <typename Condition>
bool pollUntil (Condition condition, double timeoutMs = 10000.0)
{
    const double deadline = nowMs() + timeoutMs;
    while (! condition())
    {
        if (nowMs() > deadline)
            return false;
        juce::Thread::sleep (1);
    }
    return true;
}

// Feeds blocks of a signal generated per channel, continuing from the last position.
struct Feeder
{
    VelmoraProcessor& processor;
    int channels = 2;
    long long position = 0;

    template <typename Signal>
    void play (double seconds, double sampleRate, Signal signal, const std::function<bool()>& afterBlock = {})
    {
        playBlocks ((int) std::ceil (seconds * sampleRate / blockSize), sampleRate, signal, afterBlock);
    }

    // Stops early when afterBlock returns true.
    template <typename Signal>
    void playBlocks (int blocks, double sampleRate, Signal signal, const std::function<bool()>& afterBlock = {})
    {
        juce::AudioBuffer<float> buffer (channels, blockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, signal (c, position + i, sampleRate));
            position += blockSize;
            processor.processBlock (buffer, midi);
            if (afterBlock && afterBlock())
                return;
        }
    }
};

float tone110 (int, long long i, double rate) { return testutil::sine (110.0, rate, i); }

// Prepares the processor as a host would, then stops its tuner thread and runs the analysis loop
// on the test thread after every block, with a clock that advances 1 ms per step.
struct SteppedTuner
{
    std::unique_ptr<VelmoraProcessor> processor = std::make_unique<VelmoraProcessor>();
    Feeder feeder { *processor };
    double clockMs = 0.0;
    std::vector<TunerReading> readings;

    void prepare (double sampleRate)
    {
        processor->prepareToPlay (sampleRate, blockSize);
        auto& worker = processor->getTunerWorker();
        worker.stopThread (2000);
        worker.setClock ([this] { return clockMs; });
        worker.resetAnalysis();
        readings.clear();
    }

    template <typename Signal>
    void play (double seconds, double sampleRate, Signal signal)
    {
        feeder.play (seconds, sampleRate, signal, [this] { step(); return false; });
    }

    // Plays until the block after which a reading is published.
    template <typename Signal>
    void playUntilReading (double sampleRate, Signal signal)
    {
        feeder.playBlocks (100, sampleRate, signal, [this] { return step(); });
    }

    bool step()
    {
        clockMs += 1.0;
        if (! processor->getTunerWorker().runAnalysisStep())
            return false;
        readings.push_back (processor->getTunerWorker().latestReading());
        return true;
    }
};

TEST (TunerCapture, TheCaptureRateFollowsEveryPrepare)
{
    struct Case
    {
        double hostRate, captureRate;
    };
    const Case cases[] = { { 48000.0, 12000.0 }, { 44100.0, 44100.0 / 3.0 }, { 96000.0, 12000.0 },
                           { 32000.0, 16000.0 }, { 22050.0, 22050.0 }, { 44100.0, 44100.0 / 3.0 } };

    // One processor prepared again and again: each prepare restarts the capture at the new rate.
    SteppedTuner t;
    t.processor->setTunerOpen (true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hostRate);
        t.prepare (c.hostRate);
        EXPECT_EQ (t.processor->getTunerCapture().getSampleRate(), c.captureRate);
        EXPECT_EQ (t.processor->getTunerWorker().latestReading().timestampMs, 0.0);

        t.play (0.6, c.hostRate, tone110);
        ASSERT_FALSE (t.readings.empty());
        for (const auto& r : t.readings)
            EXPECT_NEAR (tones::centsBetween (r.frequency, 110.0), 0.0, 1.0);
    }
}

TEST (TunerCapture, ClosingThePanelSettlesToNoPitchWithinOneWindow)
{
    SteppedTuner t;
    t.prepare (48000.0);
    t.processor->setTunerOpen (true);
    t.play (0.5, 48000.0, tone110);
    ASSERT_FALSE (t.readings.empty());
    EXPECT_NEAR (t.readings.back().frequency, 110.0, 0.1);

    // Close the panel right after a reading (readings fall on block boundaries: 128 capture
    // samples per block, 1024 per hop), so that the count of zeros in each later window is known.
    t.readings.clear();
    t.playUntilReading (48000.0, tone110);
    ASSERT_EQ (t.readings.size(), 1u);

    // The guitar keeps playing; the tap sends zeros while the panel is closed.
    t.readings.clear();
    t.processor->setTunerOpen (false);
    t.play (1.0, 48000.0, tone110);

    ASSERT_GE (t.readings.size(), 8u);
    for (size_t i = 0; i < t.readings.size(); ++i)
    {
        SCOPED_TRACE (i);
        if (i > 0)
        {
            EXPECT_GT (t.readings[i].timestampMs, t.readings[i - 1].timestampMs);
        }
        if (i >= 3) // the fourth hop after closing analyses 4096 zeros
        {
            EXPECT_EQ (t.readings[i].frequency, 0.0);
            EXPECT_EQ (t.readings[i].confidence, 0.0);
        }
    }
}

TEST (TunerCapture, OnlyChannelZeroFeedsTheTuner)
{
    for (int toneChannel : { 0, 1 })
    {
        SCOPED_TRACE (toneChannel);
        SteppedTuner t;
        t.prepare (48000.0);
        t.processor->setTunerOpen (true);
        t.play (0.6, 48000.0, [toneChannel] (int c, long long i, double rate) { return c == toneChannel ? tone110 (c, i, rate) : 0.0f; });

        ASSERT_FALSE (t.readings.empty());
        for (const auto& r : t.readings)
            EXPECT_NEAR (r.frequency, toneChannel == 0 ? 110.0 : 0.0, 0.1);
    }
}

TEST (TunerThread, ATonePlayedThroughProcessBlockIsPublishedWithinOneCent)
{
    VelmoraProcessor p;
    p.prepareToPlay (48000.0, blockSize);
    p.setTunerOpen (true);

    // 1.5 s of audio is 18000 capture samples, well within the FIFO, so nothing is dropped
    // however the two threads are scheduled.
    Feeder feeder { p };
    feeder.play (1.5, 48000.0, tone110);

    auto& worker = p.getTunerWorker();
    ASSERT_TRUE (pollUntil ([&] { return p.getTunerCapture().getNumReady() == 0 && worker.latestReading().timestampMs > 0.0; }));
    const auto reading = worker.latestReading();
    EXPECT_NEAR (tones::centsBetween (reading.frequency, 110.0), 0.0, 1.0);
    EXPECT_GT (reading.confidence, 0.88);
}

TEST (TunerThread, ReleaseResourcesClearsTheResultsUntilTheNextPrepare)
{
    VelmoraProcessor p;
    p.prepareToPlay (48000.0, blockSize);
    p.setTunerOpen (true);
    Feeder feeder { p };
    auto& worker = p.getTunerWorker();

    feeder.play (0.5, 48000.0, tone110);
    ASSERT_TRUE (pollUntil ([&] { return worker.latestReading().frequency > 0.0f; }));

    p.releaseResources();
    EXPECT_FALSE (worker.isThreadRunning());
    const auto expectCleared = [&]
    {
        EXPECT_EQ (worker.latestReading().frequency, 0.0f);
        EXPECT_EQ (worker.latestReading().confidence, 0.0f);
        EXPECT_EQ (worker.latestReading().timestampMs, 0.0);
    };
    expectCleared();

    feeder.play (0.5, 48000.0, tone110); // a host may still call processBlock
    expectCleared();

    p.prepareToPlay (48000.0, blockSize);
    feeder.play (0.5, 48000.0, tone110);
    ASSERT_TRUE (pollUntil ([&] { return worker.latestReading().timestampMs > 0.0; }));
    EXPECT_TRUE (pollUntil ([&] { return std::abs (worker.latestReading().frequency - 110.0f) < 0.1f; }));
}

// Thirty closed tuners must not mean thirty threads polling: closed, the thread sleeps on its
// event; opened, it analyses at once; closed again, it sleeps again.
TEST (TunerThread, SleepsWhileClosedAndWakesWhenOpened)
{
    VelmoraProcessor p;
    auto& worker = p.getTunerWorker();
    p.prepareToPlay (48000.0, blockSize);
    Feeder feeder { p };

    feeder.play (0.5, 48000.0, tone110);
    juce::Thread::sleep (300);
    EXPECT_LE (worker.getWakeCount(), 2) << "woke while closed";
    EXPECT_EQ (worker.latestReading().timestampMs, 0.0);

    p.setTunerOpen (true);
    feeder.play (0.5, 48000.0, tone110);
    EXPECT_TRUE (pollUntil ([&] { return std::abs (worker.latestReading().frequency - 110.0f) < 0.1f; }));

    p.setTunerOpen (false);
    juce::Thread::sleep (50);
    const int afterClosing = worker.getWakeCount();
    feeder.play (0.5, 48000.0, tone110);
    juce::Thread::sleep (300);
    EXPECT_LE (worker.getWakeCount() - afterClosing, 1) << "woke while closed";
}

// The tuner opens only through the call the editor makes, which wakes the analysis thread with
// the flag: an open tuner that leaves its thread asleep looks open and never reads a note.
TEST (TunerThread, AnOpenTunerHasItsAnalysisThreadAwake)
{
    VelmoraProcessor p;
    p.prepareToPlay (48000.0, blockSize);
    p.setTunerOpen (true);
    EXPECT_TRUE (p.isTunerOpen());
    EXPECT_TRUE (p.getTunerWorker().isActive());

    Feeder feeder { p };
    feeder.play (0.5, 48000.0, tone110);
    EXPECT_TRUE (pollUntil ([&] { return p.getTunerWorker().latestReading().timestampMs > 0.0; }, 3000.0));

    p.setTunerOpen (false);
    EXPECT_FALSE (p.isTunerOpen());
    EXPECT_FALSE (p.getTunerWorker().isActive());
}

TEST (TunerThread, DestroyingTheProcessorStopsTheRunningThreadWithinItsTimeout)
{
    auto p = std::make_unique<VelmoraProcessor>();
    p->prepareToPlay (48000.0, blockSize);
    p->setTunerOpen (true);
    Feeder feeder { *p };
    feeder.play (0.5, 48000.0, tone110);
    ASSERT_TRUE (pollUntil ([&] { return p->getTunerWorker().latestReading().timestampMs > 0.0; }));
    ASSERT_TRUE (p->getTunerWorker().isThreadRunning());

    // A loop that ignored the exit request would hold the destructor for the full 2000 ms.
    const double start = nowMs();
    p.reset();
    EXPECT_LT (nowMs() - start, 2000.0);
}

TEST (TunerThread, TheTapPathNeitherAllocatesNorLocks)
{
    VelmoraProcessor p;
    p.prepareToPlay (48000.0, blockSize);
    p.setTunerOpen (true); // the worker thread runs and drains the FIFO meanwhile

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    long long pos = 0;
    rtcheck::Counts total;
    for (int block = 0; block < 300; ++block)
    {
        testutil::fill (buffer, pos, [] (long long i) { return testutil::sine (110.0, 48000.0, i); });
        pos += blockSize;
        rtcheck::ScopedRealtimeCheck check;
        p.processBlock (buffer, midi);
        total += check.counts();
    }

    expectRealtimeSafe (total);
}
} // namespace

// A sample that the input trim lifts beyond the float range used to leave the tap's filters NaN,
// and the tuner silent until the next prepare.
TEST (TunerCapture, AnOverflowingSampleDoesNotSilenceTheTuner)
{
    SteppedTuner tuner;
    tuner.prepare (48000.0);
    testutil::setPlain (*tuner.processor, Param::input, 24.0f);
    tuner.processor->setTunerOpen (true);

    tuner.play (0.1, 48000.0, [] (int, long long i, double) { return i == 100 ? std::numeric_limits<float>::max() : 0.0f; });
    tuner.readings.clear();
    tuner.play (1.0, 48000.0, [] (int, long long i, double rate) { return testutil::sine (110.0, rate, i, 0.01f); });

    ASSERT_FALSE (tuner.readings.empty());
    const auto& last = tuner.readings.back();
    EXPECT_NEAR (tones::centsBetween (last.frequency, 110.0), 0.0, 1.0);
    EXPECT_GT (last.confidence, 0.88);
}
