#include "ToneSignals.h"
#include "core/tuner/TunerWorker.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// The thread's own part, stepped on the test thread: each pass drains the capture, steps the
// tracker over what arrived at the capture's rate and publishes the reading, stamped by its clock.
// A second capture fed the same blocks, read by a tracker of the test's own, gives the readings
// to expect.
TEST (TunerWorker, PublishesTheTrackersReadingsOfWhatTheCaptureHeldStampedByItsClock)
{
    constexpr double hostRate = 44100.0; // a capture rate of 14700 Hz, not the tracker's default
    auto captures = std::make_unique<std::array<TunerCapture, 2>>();
    for (auto& capture : *captures)
        capture.prepare (hostRate);
    auto& drainedByWorker = (*captures)[0];
    auto& drainedByTest = (*captures)[1];

    TunerWorker worker (drainedByWorker);
    double clockMs = 5000.0;
    worker.setClock ([&clockMs] { return clockMs; });
    worker.resetAnalysis();

    velmora::TunerTracker expected;
    expected.setSampleRate (drainedByTest.getSampleRate());
    std::vector<float> values (TunerCapture::capacity);

    // Blocks of a bending note; between passes from nothing to more than a window arrives.
    const int blockSizes[] = { 512, 3000, 0, 64, 16000, 900, 4410 };
    const auto block = [] (long long start, int count)
    {
        std::vector<float> x ((size_t) count);
        for (int i = 0; i < count; ++i)
        {
            const double t = (double) (start + i) / hostRate;
            x[(size_t) i] = (float) (0.3 * std::sin (tones::twoPi * 110.0 * t * (1.0 + 0.01 * t)));
        }
        return x;
    };

    long long position = 0;
    int readings = 0;
    for (int pass = 0; pass < 60; ++pass)
    {
        const int n = blockSizes[(size_t) pass % std::size (blockSizes)];
        const auto x = block (position, n);
        position += n;
        for (auto& capture : *captures)
        {
            capture.beginBlock (true);
            for (const float v : x)
                capture.push (v);
            capture.endBlock();
        }

        expected.feed (values.data(), drainedByTest.read (values.data(), (int) values.size()));
        const bool due = expected.step();
        const double before = worker.latestReading().timestampMs;
        clockMs += 10.0;

        ASSERT_EQ (worker.runAnalysisStep(), due) << "pass " << pass;
        EXPECT_EQ (drainedByWorker.getNumReady(), 0);
        if (! due)
        {
            EXPECT_EQ (worker.latestReading().timestampMs, before);
            continue;
        }

        ++readings;
        EXPECT_EQ (worker.latestReading().frequency, (float) expected.latest().frequency);
        EXPECT_EQ (worker.latestReading().confidence, (float) expected.latest().confidence);
        EXPECT_EQ (worker.latestReading().timestampMs, clockMs);
    }
    EXPECT_GT (readings, 10);
    EXPECT_GT (worker.latestReading().frequency, 100.0f);
}
} // namespace

// A reader on another thread gets each reading whole: never the frequency of one with the
// confidence or time stamp of another. Each reading's three values here are the same number.
TEST (TunerWorker, AReadingIsReadWholeWhileTheNextIsPublished)
{
    TunerCapture capture;
    TunerWorker worker (capture);

    std::atomic<bool> done { false };
    std::thread publisher ([&]
    {
        for (int k = 1; k <= 2000000 && ! done.load(); ++k)
            worker.publishReading ({ (double) k, (double) -k, (double) k });
        done.store (true);
    });

    long long reads = 0, mixed = 0;
    while (! done.load())
    {
        const auto r = worker.latestReading();
        ++reads;
        mixed += r.timestampMs != r.frequency || r.confidence != -r.frequency ? 1 : 0;
    }
    publisher.join();
    EXPECT_EQ (mixed, 0) << "of " << reads << " readings";
}
