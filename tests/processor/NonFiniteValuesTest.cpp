// NaN and infinity from a host's automation must never reach the audio path, a session or a
// preset file: the last finite value stands in until a good one arrives.

#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

const float nonFiniteValues[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity() };

float input (long long i)
{
    // A low E with a few harmonics, loud enough to open the gate at its default threshold.
    return testutil::sine (82.4, rate, i, 0.3f) + testutil::sine (247.2, rate, i, 0.1f) + testutil::sine (1200.0, rate, i, 0.02f);
}

void prepare (VelmoraProcessor& p)
{
    p.setRateAndBufferSizeDetails (rate, blockSize);
    p.prepareToPlay (rate, blockSize);
    p.setTunerOpen (true); // so "tunerMute" is heard too
}

bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (c, i)))
                return false;
    return true;
}

// A valid value away from the default, so the instances glide to it after the bad one.
float validNormalised (const juce::RangedAudioParameter& parameter)
{
    return parameter.getDefaultValue() > 0.5f ? 0.2f : 0.8f;
}
} // namespace

TEST (NonFiniteValues, AutomationNeverReachesTheOutputAndTheInstanceRecovers)
{
    for (const auto* id : velmora::parameterIds)
    {
        for (const float bad : nonFiniteValues)
        {
            VelmoraProcessor hit, clean;
            prepare (hit);
            prepare (clean);
            long long hitPos = 0, cleanPos = 0;
            testutil::run (hit, 2, blockSize, 4, input, &hitPos);
            testutil::run (clean, 2, blockSize, 4, input, &cleanPos);

            testutil::param (hit, id).setValueNotifyingHost (bad);
            const auto during = testutil::run (hit, 2, blockSize, 20, input, &hitPos);
            testutil::run (clean, 2, blockSize, 20, input, &cleanPos);
            EXPECT_TRUE (allFinite (during)) << id << " = " << bad;

            auto& parameter = testutil::param (hit, id);
            const float valid = validNormalised (parameter);
            parameter.setValueNotifyingHost (valid);
            testutil::param (clean, id).setValueNotifyingHost (valid);
            const auto settledHit = testutil::run (hit, 2, blockSize, 200, input, &hitPos);
            const auto settledClean = testutil::run (clean, 2, blockSize, 200, input, &cleanPos);

            ASSERT_TRUE (allFinite (settledHit)) << id << " = " << bad;
            float largest = 0.0f;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    largest = std::max (largest, std::abs (settledHit.getSample (c, i) - settledClean.getSample (c, i)));
            EXPECT_EQ (largest, 0.0f) << id << " = " << bad;
        }
    }
}

TEST (NonFiniteValues, SessionsAndPresetsKeepTheLastFiniteValue)
{
    juce::TemporaryFile presetFile (".velmora");

    for (const auto* id : velmora::parameterIds)
    {
        for (const float bad : nonFiniteValues)
        {
            VelmoraProcessor p;
            auto& parameter = testutil::param (p, id);
            parameter.setValueNotifyingHost (validNormalised (parameter));
            const float lastGood = testutil::plainValue (p, id);
            parameter.setValueNotifyingHost (bad);
            // A switch or choice turns infinity into an end of its range, a finite value of its own.
            const float held = testutil::plainValue (p, id);
            const float expected = std::isfinite (held) ? held : lastGood;

            juce::MemoryBlock session;
            p.getStateInformation (session);
            VelmoraProcessor restored;
            testutil::setPlain (restored, id, testutil::param (restored, id).convertFrom0to1 (0.5f));
            restored.setStateInformation (session.getData(), (int) session.getSize());
            EXPECT_EQ (testutil::plainValue (restored, id), expected) << "session, " << id << " = " << bad;

            ASSERT_TRUE (p.getPresetManager().savePresetFile (presetFile.getFile())) << id;
            EXPECT_FALSE (presetFile.getFile().loadFileAsString().containsIgnoreCase ("nan")) << id;
            VelmoraProcessor loaded;
            ASSERT_TRUE (loaded.getPresetManager().loadPresetFile (presetFile.getFile())) << "preset, " << id << " = " << bad;
            EXPECT_EQ (testutil::plainValue (loaded, id), expected) << "preset, " << id << " = " << bad;
        }
    }
}
