#include "support/ProcessorHarness.h"
#include "support/RealtimeAssertions.h"

#include <gtest/gtest.h>

#include <mutex>
#include <random>

namespace
{
// Moves every parameter to a new random value, as host automation on the audio thread would.
void automateEverything (VelmoraProcessor& p, std::mt19937& rng)
{
    std::uniform_real_distribution<float> dist (0.0f, 1.0f);
    for (auto* parameter : p.getParameters())
        parameter->setValueNotifyingHost (dist (rng));
}

TEST (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocksWithParametersMoving)
{
    VelmoraProcessor p;
    p.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    std::mt19937 rng (7);
    long long pos = 0;

    rtcheck::Counts total;
    for (int block = 0; block < 400; ++block)
    {
        p.setTunerOpen ((block / 50) % 2 == 1);
        testutil::fill (buffer, pos, [] (long long i) { return testutil::sine (110.0, 48000.0, i) * (i % 9000 < 4000 ? 1.0f : 0.0f); });
        pos += buffer.getNumSamples();

        // Automation arrives on the audio thread between blocks (the framework's parameter
        // listener list takes its own lock there); processBlock itself must stay clean.
        automateEverything (p, rng);
        rtcheck::ScopedRealtimeCheck check;
        p.processBlock (buffer, midi);
        total += check.counts();
    }

    expectRealtimeSafe (total);
}

TEST (RealtimeSafety, TheCheckerSeesAllocationsAndLocks)
{
    // Guards against the checker silently counting nothing.
    rtcheck::ScopedRealtimeCheck check;
    static int* volatile kept = nullptr;
    kept = new int (3);
    delete kept;
    std::mutex m;
    m.lock();
    m.unlock();
    EXPECT_GE (check.counts().allocations, 1);
    if (rtcheck::canCountLocks())
    {
        EXPECT_GE (check.counts().locks, 1);
    }
}
} // namespace
