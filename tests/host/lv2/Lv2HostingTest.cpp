// Hosts the built Velmora.lv2 through lilv, as Linux hosts load it, and holds it to what the VST3
// promises: the same parameters, the offline tool's audio bit for bit, a state that restores to
// the same values, and an audio thread that neither allocates nor waits.

#include "Lv2Host.h"
#include "support/RealtimeCheck.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <lv2/patch/patch.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
const std::string pluginUri = VELMORA_LV2_URI;

// Settings away from the defaults in every section, as an LV2 host sends them (choices by index,
// switches as 0 or 1).
struct Setting
{
    const char* id;
    float value;
};
const Setting settings[] = {
    { "input", 6.0f },     { "threshold", -45.0f }, { "speed", 40.0f },   { "gateMode", 0.0f },
    { "lowHz", 120.0f },   { "lowSlope", 3.0f },    { "mudHz", 300.0f },  { "mudDb", -4.0f },
    { "highHz", 8000.0f }, { "highSlope", 2.0f },   { "output", -3.0f },
};

// A plucked stereo note over hiss, with hiss alone before and after it so that the gate opens and
// closes, and digital silence first.
juce::AudioBuffer<float> makeTake()
{
    const int frames = (int) (3.0 * sampleRate);
    juce::AudioBuffer<float> take (2, frames);
    juce::Random noise (34);
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / sampleRate;
        double note = 0.0;
        if (t >= 1.3 && t < 2.5)
        {
            const double since = t - 1.3;
            for (int h = 1; h <= 6; ++h)
                note += std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * h * since) / h;
            note *= 0.4 * std::exp (-3.0 * since);
        }
        const float hiss = t < 1.0 ? 0.0f : 0.0005f * (noise.nextFloat() * 2.0f - 1.0f);
        take.setSample (0, i, (float) note + hiss);
        take.setSample (1, i, (float) (0.8 * note) - hiss);
    }
    return take;
}

juce::File writeTake (const juce::File& folder, const juce::AudioBuffer<float>& take)
{
    const auto file = folder.getChildFile ("take.wav");
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, 2, 32, {}, 0));
    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (take, 0, take.getNumSamples()))
        ADD_FAILURE() << "cannot write " << file.getFullPathName();
    return file;
}

juce::AudioBuffer<float> readTake (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
    {
        ADD_FAILURE() << "cannot read " << file.getFullPathName();
        return {};
    }
    juce::AudioBuffer<float> take ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&take, 0, take.getNumSamples(), 0, true, true);
    return take;
}

// The offline tool at the plug-in's default settings, which also exercise the whole chain (gate
// on, both cuts and the bell in). Other settings reach a hosted LV2 only after JUCE has prepared
// the processor at its defaults, so its parameters glide to them while the tool's start there.
juce::AudioBuffer<float> runOfflineTool (const juce::File& in, const juce::File& out)
{
    juce::StringArray args { VELMORA_CLI_PATH, "process", in.getFullPathName(), out.getFullPathName(),
                             "--float", "--block", juce::String (blockSize) };
    juce::ChildProcess tool;
    if (! tool.start (args) || ! tool.waitForProcessToFinish (60000) || tool.getExitCode() != 0)
    {
        ADD_FAILURE() << "velmora process failed: " << tool.readAllProcessOutput();
        return {};
    }
    return readTake (out);
}

std::vector<lv2host::ParameterChange> settingsAsPatchSets()
{
    std::vector<lv2host::ParameterChange> changes;
    for (const auto& s : settings)
        changes.push_back ({ pluginUri + ":" + s.id, s.value });
    return changes;
}

class HostedLv2 : public ::testing::Test
{
protected:
    std::unique_ptr<lv2host::Instance> makeInstance()
    {
        auto made = std::make_unique<lv2host::Instance> (world, plugin, sampleRate, blockSize);
        EXPECT_TRUE (made->isValid());
        return made;
    }

    // An instance given the settings as a host's automation would, run for a block, saved.
    std::string stateWithSettings()
    {
        auto source = makeInstance();
        juce::AudioBuffer<float> silence (2, blockSize), out (2, blockSize);
        silence.clear();
        source->queueParameterChanges (settingsAsPatchSets());
        source->run (silence.getArrayOfReadPointers(), out.getArrayOfWritePointers(), blockSize);
        return source->saveState();
    }

    lv2host::World world { VELMORA_LV2_BUNDLE };
    const LilvPlugin* plugin = world.findPlugin (pluginUri.c_str());
};

TEST_F (HostedLv2, DescribesTheSameParametersAndBusesAsTheVst3)
{
    ASSERT_NE (plugin, nullptr) << "no " << pluginUri << " in " << VELMORA_LV2_BUNDLE;
    LilvNode* name = lilv_plugin_get_name (plugin);
    EXPECT_STREQ (lilv_node_as_string (name), "Velmora");
    lilv_node_free (name);

    LilvNode* writable = lilv_new_uri (world.get(), LV2_PATCH__writable);
    LilvNodes* parameters = lilv_plugin_get_value (plugin, writable);
    std::vector<std::string> ids;
    LILV_FOREACH (nodes, i, parameters)
        ids.emplace_back (lilv_node_as_uri (lilv_nodes_get (parameters, i)));
    lilv_nodes_free (parameters);
    lilv_node_free (writable);
    const std::vector<std::string> expected { "input", "output", "gateOn", "threshold", "speed", "gateMode",
                                              "eqOn", "lowHz", "lowSlope", "mudHz", "mudDb", "highHz",
                                              "highSlope", "reference", "tunerMode", "tunerMute" };
    ASSERT_EQ (ids.size(), expected.size());
    for (const auto& id : expected)
        EXPECT_NE (std::find (ids.begin(), ids.end(), pluginUri + ":" + id), ids.end()) << id;

    auto instance = makeInstance();
    EXPECT_EQ (instance->numAudioInputs(), 2);
    EXPECT_EQ (instance->numAudioOutputs(), 2);
    juce::AudioBuffer<float> in (2, blockSize), out (2, blockSize);
    in.clear();
    instance->run (in.getArrayOfReadPointers(), out.getArrayOfWritePointers(), blockSize);
    EXPECT_EQ (instance->controlOutput ("latency"), 0.0f); // the VST3 reports none either
}

TEST_F (HostedLv2, ProcessesATakeBitIdenticalToTheOfflineToolWithoutAllocating)
{
    ASSERT_NE (plugin, nullptr);
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto take = makeTake();
    const auto expected = runOfflineTool (writeTake (folder.getFile(), take), folder.getFile().getChildFile ("out.wav"));
    ASSERT_EQ (expected.getNumSamples(), take.getNumSamples());

    auto instance = makeInstance();
    juce::AudioBuffer<float> processed (2, take.getNumSamples());
    rtcheck::Counts worst;
    for (int start = 0; start < take.getNumSamples(); start += blockSize)
    {
        const int n = std::min (blockSize, take.getNumSamples() - start);
        const float* in[] = { take.getReadPointer (0, start), take.getReadPointer (1, start) };
        float* out[] = { processed.getWritePointer (0, start), processed.getWritePointer (1, start) };
        rtcheck::ScopedRealtimeCheck check;
        instance->run (in, out, n);
        const auto counts = check.counts();
        worst.allocations = std::max (worst.allocations, counts.allocations);
        worst.locks = std::max (worst.locks, counts.locks);
    }

    EXPECT_EQ (worst.allocations, 0);
    // JUCE's plug-in wrappers (the VST3's too) take the processor's callback lock around each
    // block; nothing else may lock.
    if (rtcheck::canCountLocks())
    {
        EXPECT_LE (worst.locks, 1);
    }

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < take.getNumSamples(); ++i)
            if (std::memcmp (expected.getReadPointer (ch, i), processed.getReadPointer (ch, i), sizeof (float)) != 0)
            {
                ADD_FAILURE() << "channel " << ch << " frame " << i << ": tool " << expected.getSample (ch, i)
                              << ", LV2 " << processed.getSample (ch, i);
                break;
            }
    EXPECT_GT (processed.getMagnitude (0, take.getNumSamples()), 0.01f); // the note came through
}

TEST_F (HostedLv2, StateSavedAndRestoredByTheHostHoldsTheSameValues)
{
    ASSERT_NE (plugin, nullptr);
    const auto saved = stateWithSettings();
    ASSERT_FALSE (saved.empty());
    auto restored = makeInstance();
    ASSERT_TRUE (restored->restoreState (saved));
    EXPECT_EQ (restored->saveState(), saved);

    // and it is not the defaults' state that came back
    EXPECT_NE (makeInstance()->saveState(), saved);
}

TEST_F (HostedLv2, ParameterChangesFromTheHostDoNotAllocate)
{
    ASSERT_NE (plugin, nullptr);
    auto instance = makeInstance();
    juce::AudioBuffer<float> in (2, blockSize), out (2, blockSize);
    in.clear();
    instance->run (in.getArrayOfReadPointers(), out.getArrayOfWritePointers(), blockSize); // settles the first block
    instance->queueParameterChanges (settingsAsPatchSets());
    rtcheck::ScopedRealtimeCheck check;
    instance->run (in.getArrayOfReadPointers(), out.getArrayOfWritePointers(), blockSize);
    EXPECT_EQ (check.counts().allocations, 0);
    // Besides the callback lock, JUCE's parameters lock their (uncontended) listener lists when a
    // host sets them, in the VST3 wrapper as here: two per parameter, and nothing more.
    if (rtcheck::canCountLocks())
    {
        EXPECT_LE (check.counts().locks, 1 + 2 * (std::int64_t) std::size (settings));
    }
}
} // namespace
