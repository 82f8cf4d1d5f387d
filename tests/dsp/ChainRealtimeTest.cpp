/*
 * Runs the chain engine with a live tuner capture through 600 blocks of changing settings, signal
 * level, block length and channel count, and sums what the realtime check counts during the
 * audio-side calls. The total is judged once, after the last block.
 */
#include "ResponseMeasurement.h"
#include "support/RealtimeAssertions.h"
#include "core/tuner/TunerCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace
{
using namespace dsptest;

TEST (ChainRealtime, ProcessNeitherAllocatesNorLocksWithGateAndEqMoving)
{
    constexpr double fs = 48000.0;
    constexpr int blockSize = 256;
    // At 48 kHz the capture decimates by 4, so 4096 frames give 1024 values against 512 pending
    // slots: one push happens inside write and another in endBlock.
    constexpr int longBlockSize = 4096; // more capture values than the tap gathers before it sends them

    // A live tuner capture, as the processor wires it.
    auto capture = std::make_unique<TunerCapture>();
    capture->prepare (fs);
    std::vector<float> drained (TunerCapture::capacity);

    ChainEngine engine;
    auto s = velmora::defaultChainSettings();
    engine.prepare (fs, s);
    // The fixed seed gives the same sequence of settings on each run.
    std::mt19937 rng (17);
    std::vector<float> left (longBlockSize), right (longBlockSize);
    long long pos = 0;

    rtcheck::Counts total;
    for (int block = 0; block < 600; ++block)
    {
        // Everything the gate and the equaliser read moves, and the signal comes and goes.
        s.lowSlope = (int) (rng() % 5);
        s.highSlope = (int) (rng() % 5);
        s.lowHz = 20.0 + (double) (rng() % 480);
        s.highHz = 1000.0 + (double) (rng() % 19000);
        s.mudHz = block % 2 == 0 ? 150.0 : 5000.0;
        s.mudDb = (double) (rng() % 25) - 12.0;
        s.thresholdDb = -(double) (rng() % 80);
        s.speed = (double) (rng() % 101);
        s.gateTight = rng() % 2 == 0;
        s.gateOn = block % 40 < 30;
        s.eqOn = block % 50 < 40;
        s.inputDb = (double) (rng() % 49) - 24.0;
        // Twenty blocks of tone alternate with twenty of silence, while pos keeps advancing.
        const float amplitude = (block / 20) % 2 == 0 ? 0.5f : 0.0f;
        const int n = block % 25 == 24 ? longBlockSize : blockSize;
        for (int i = 0; i < n; ++i, ++pos)
        {
            left[(size_t) i] = amplitude * (float) std::sin (0.05 * (double) pos);
            right[(size_t) i] = amplitude * (float) std::sin (0.031 * (double) pos);
        }
        float* channels[] = { left.data(), right.data() };
        float inPeak = 0.0f, outPeak = 0.0f;

        // Constructed after the test signal is filled in, so that work stays outside the check.
        rtcheck::ScopedRealtimeCheck check;
        capture->beginBlock (true);
        engine.process (channels, block % 100 < 90 ? 2 : 1, n, s, capture.get(), inPeak, outPeak);
        capture->endBlock();
        // The counts are taken before the read below, which therefore adds nothing to the total.
        // That read empties the FIFO, as drained has room for all it can hold, so later pushes
        // find space.
        total += check.counts();

        capture->read (drained.data(), (int) drained.size()); // as the tuner thread would
    }

    expectRealtimeSafe (total);
}
} // namespace
