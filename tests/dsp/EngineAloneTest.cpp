#include "dsp/ChainEngine.h"
#include "dsp/FlushToZero.h"
#include "core/parameters/SettingsFromParameters.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

// The engine on its own, called by code that has not switched the processor to flush-to-zero
// (the thread's default mode): it must manage its own small numbers.
namespace
{
using namespace velmora;

// Whether arithmetic on this thread produces subnormal numbers right now.
bool subnormalsArise()
{
    volatile double smallest = DBL_MIN;
    return smallest / 4.0 != 0.0;
}

TEST (ChainEngineAlone, ReachesTheRestingPathWithoutItsCallerFlushingSubnormals)
{
    if (! ScopedFlushToZero::isAvailable)
        GTEST_SKIP() << "this processor has no flush-to-zero mode for the engine to use";
    ASSERT_TRUE (subnormalsArise()) << "the test thread must run in the default mode";

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    auto s = velmora::defaultChainSettings();
    s.lowSlope = 0;
    s.highSlope = 4;
    ChainEngine engine;
    engine.prepare (rate, s);
    ASSERT_TRUE (engine.slopesAtRest());

    // A slope change: the unselected weights glide toward 0, which without flushing they never
    // reach (each step rounds back to the same subnormal number after about 15 s).
    s.lowSlope = 2;
    s.highSlope = 1;
    std::vector<float> left (blockSize), right (blockSize);
    float* channels[] = { left.data(), right.data() };
    float inPeak = 0.0f, outPeak = 0.0f;
    for (int done = 0; done < 20 * (int) rate; done += blockSize)
    {
        for (int i = 0; i < blockSize; ++i)
            left[(size_t) i] = right[(size_t) i] = 0.25f * (float) ((done + i) % 97) / 97.0f - 0.125f;
        engine.process (channels, 2, blockSize, s, nullptr, inPeak, outPeak);
    }

    EXPECT_TRUE (engine.slopesAtRest());
    EXPECT_TRUE (subnormalsArise()) << "the caller's mode is back after each block";
}
} // namespace
