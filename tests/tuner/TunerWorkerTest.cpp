#include "ToneSignals.h"
#include "tuner/PitchDetector.h"
#include "tuner/TunerWorker.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>

namespace
{
// Drives the analysis loop step by step on the test thread; the worker thread is never started.
struct SteppedWorker
{
    TunerWorker worker;
    double clockMs = 1000.0;

    SteppedWorker()
    {
        worker.setClock ([this] { return clockMs; });
        worker.resetAnalysis();
    }

    void push (const float* samples, int count)
    {
        int start1, size1, start2, size2;
        worker.captureFifo.prepareToWrite (count, start1, size1, start2, size2);
        ASSERT_EQ (size1 + size2, count) << "FIFO full";
        std::copy (samples, samples + size1, worker.captureBuffer.begin() + start1);
        std::copy (samples + size1, samples + size1 + size2, worker.captureBuffer.begin() + start2);
        worker.captureFifo.finishedWrite (count);
    }

    void push (const std::vector<float>& samples) { push (samples.data(), (int) samples.size()); }

    bool step()
    {
        clockMs += 10.0;
        return worker.runAnalysisStep();
    }
};

TEST (TunerWorker, AnalysesOnlyOnceTheWindowIsFullThenOncePerHop)
{
    const auto tone = tones::sine (220.0, 12000.0, 8000);

    {
        SCOPED_TRACE ("window filled in pieces");
        SteppedWorker w;
        int pos = 0;
        for (int chunk : { 1000, 1000, 1000, 1095 })
        {
            w.push (tone.data() + pos, chunk);
            pos += chunk;
            EXPECT_FALSE (w.step()) << "after " << pos << " samples";
        }
        EXPECT_EQ (w.worker.timestamp.load(), 0.0);

        w.push (tone.data() + pos++, 1);
        EXPECT_TRUE (w.step()); // 4096 samples, all of them new
        EXPECT_EQ (w.worker.timestamp.load(), w.clockMs);
        EXPECT_NEAR (w.worker.frequency.load(), 220.0f, 0.1f);

        w.push (tone.data() + pos, 1023);
        pos += 1023;
        EXPECT_FALSE (w.step());
        w.push (tone.data() + pos, 1);
        EXPECT_TRUE (w.step());
        EXPECT_FALSE (w.step()); // nothing new
    }
    {
        SCOPED_TRACE ("window filled in one read");
        SteppedWorker w;
        w.push (tone.data(), 4096);
        EXPECT_TRUE (w.step());
        EXPECT_FALSE (w.step());
    }
}

TEST (TunerWorker, ALargeReadKeepsOnlyItsLastWindow)
{
    // 5000 samples in one read: a NaN anywhere in the analysed window means no pitch, so the
    // position of the NaN shows exactly which samples were kept.
    for (int nanAt : { 0, 903, 904, 4999 })
    {
        SCOPED_TRACE (nanAt);
        SteppedWorker w;
        auto x = tones::sine (220.0, 12000.0, 5000);
        x[(size_t) nanAt] = std::numeric_limits<float>::quiet_NaN();
        w.push (x);
        ASSERT_TRUE (w.step());
        const bool kept = nanAt >= 5000 - TunerWorker::windowSize;
        EXPECT_EQ (w.worker.frequency.load() == 0.0f, kept);
    }
}

TEST (TunerWorker, EveryReadingAnalysesTheLatestWindowInArrivalOrder)
{
    // A gliding tone makes any misplaced, reordered or stale sample change the result. Each
    // published reading must equal the detector run on the last 4096 samples of the stream.
    constexpr double rate = 12000.0;
    std::vector<float> stream (40000);
    double phase = 0.0;
    for (size_t i = 0; i < stream.size(); ++i)
    {
        const double f = 100.0 * std::pow (2.0, 0.25 * (double) i / (double) stream.size());
        phase += tones::twoPi * f / rate;
        stream[i] = (float) (0.4 * std::sin (phase) + 0.1 * std::sin (3.0 * phase));
    }

    SteppedWorker w;
    w.worker.captureSampleRate = rate;
    std::vector<double> scratch ((size_t) velmora::pitch::scratchSize);
    int pos = 0, sinceLast = 0, readings = 0;
    const int chunks[] = { 700, 0, 3500, 1, 1023, 1024, 5000, 200, 2048, 999, 4096, 17, 6000, 333, 1500 };

    for (int i = 0; pos < (int) stream.size(); ++i)
    {
        const int chunk = std::min (chunks[(size_t) i % std::size (chunks)], (int) stream.size() - pos);
        w.push (stream.data() + pos, chunk);
        pos += chunk;
        sinceLast += chunk;

        const bool due = pos >= TunerWorker::windowSize && sinceLast >= TunerWorker::hopSize;
        ASSERT_EQ (w.step(), due) << "at sample " << pos;
        if (! due)
            continue;

        sinceLast = 0;
        ++readings;
        const auto expected = velmora::detectPitch (scratch.data(), stream.data() + pos - TunerWorker::windowSize,
                                                    TunerWorker::windowSize, rate);
        ASSERT_GT (expected.frequency, 0.0);
        EXPECT_EQ (w.worker.frequency.load(), (float) expected.frequency) << "at sample " << pos;
        EXPECT_EQ (w.worker.confidence.load(), (float) expected.confidence) << "at sample " << pos;
        EXPECT_EQ (w.worker.timestamp.load(), w.clockMs);
    }
    EXPECT_GT (readings, 10);
}

TEST (TunerWorker, ResetStartsAgainWithAnEmptyWindow)
{
    SteppedWorker w;
    w.push (tones::sine (220.0, 12000.0, 4000));
    EXPECT_FALSE (w.step());

    w.worker.resetAnalysis();
    w.push (tones::sine (220.0, 12000.0, 1000));
    EXPECT_FALSE (w.step()); // 5000 received in all, but only 1000 since the reset
    w.push (tones::sine (220.0, 12000.0, 3096));
    EXPECT_TRUE (w.step());
}
} // namespace
