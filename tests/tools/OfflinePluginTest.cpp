// The offline tool runs the audio path on values of its own instead of the processor's host
// parameters; these tests hold it to the processor: the same held values, the same preset files
// read and written, the same audio.

#include "OfflinePlugin.h"
#include "processor/VelmoraProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using velmora::Param;
using velmora::cli::OfflinePlugin;

struct ScratchFolder
{
    ScratchFolder() : dir (juce::File::createTempFile ("velmora-offline")) { dir.createDirectory(); }
    ~ScratchFolder() { dir.deleteRecursively(); }
    const juce::File dir;
};

// Plain values around and between each kind's steps, on and beyond the range's ends.
std::vector<float> probeValuesFor (const velmora::ParameterDefinition& d)
{
    // The last two values lie outside the range, so both sides must also agree on what they do
    // with input they cannot hold as given.
    std::vector<float> values { d.minimum, d.maximum, d.defaultValue, d.minimum - 1.0f, d.maximum + 1000.0f };
    for (int i = 1; i < 40; ++i)
    {
        const float t = (float) i / 40.0f;
        // Squaring t crowds the probes towards the minimum, while the next line spreads them
        // evenly with a small offset from round values. For a range of 0 to 10, i = 20 gives 2.5
        // here and 5.0437 there.
        values.push_back (d.minimum + (d.maximum - d.minimum) * t * t);
        values.push_back (d.minimum + (d.maximum - d.minimum) * t + 0.0437f);
    }
    return values;
}

// Compares with exact equality, not a tolerance. Each value is set over the one before it on both
// sides, so a result that depended on the previous value would have to match as well.
TEST (OfflinePlugin, HoldsEveryValueExactlyAsTheHostParameters)
{
    VelmoraProcessor processor;
    OfflinePlugin offline;

    for (const auto& d : velmora::parameterDefinitions)
    {
        SCOPED_TRACE (d.id);
        // Checked before anything is set, while both instances still hold their defaults.
        EXPECT_EQ (offline.getRawValue (d.param), processor.getRawValue (d.param)) << "default";

        for (const float value : probeValuesFor (d))
        {
            processor.setParameterFromUi (d.param, value);
            offline.setParameterFromUi (d.param, value);
            EXPECT_EQ (offline.getRawValue (d.param), processor.getRawValue (d.param)) << value;
        }
    }
}

// A preset with values between the steps and at the ends of the ranges, written by the processor.
void setUnusualValues (VelmoraProcessor& processor, OfflinePlugin& offline)
{
    const std::pair<Param, float> values[] = { { Param::input, -23.9f }, { Param::threshold, -61.3f },
                                               { Param::speed, 12.6f },  { Param::gateMode, 0.0f },
                                               { Param::lowHz, 123.456f }, { Param::lowSlope, 4.0f },
                                               { Param::mudHz, 5000.0f }, { Param::highHz, 1000.0f },
                                               { Param::reference, 432.1f }, { Param::tunerMute, 0.0f } };
    for (const auto& [p, v] : values)
    {
        // Both instances get the same calls in the same order. The file and audio comparisons that
        // follow depend on this equal starting point.
        processor.setParameterFromUi (p, v);
        offline.setParameterFromUi (p, v);
    }
}

TEST (OfflinePlugin, WritesAndReadsPresetFilesAsTheProcessorDoes)
{
    ScratchFolder scratch;
    VelmoraProcessor processor;
    OfflinePlugin offline;
    setUnusualValues (processor, offline);

    // The two files share a name and differ only in folder, so anything taken from the file name
    // could not make their contents differ.
    const auto fromProcessor = scratch.dir.getChildFile ("processor/Take.velmora");
    const auto fromOffline = scratch.dir.getChildFile ("offline/Take.velmora");
    ASSERT_TRUE (fromProcessor.getParentDirectory().createDirectory());
    ASSERT_TRUE (fromOffline.getParentDirectory().createDirectory());
    ASSERT_TRUE (processor.getPresetManager().savePresetFile (fromProcessor));
    ASSERT_TRUE (offline.savePresetFile (fromOffline));
    // Compares the text itself, so element order and number formatting count as well as the
    // values.
    EXPECT_EQ (fromOffline.loadFileAsString(), fromProcessor.loadFileAsString());

    // Read back into fresh instances, each value lands where the processor puts it.
    VelmoraProcessor reloaded;
    // Fresh instances start from the defaults, so a value that only one side fails to read shows
    // up as a difference.
    OfflinePlugin reloadedOffline;
    ASSERT_TRUE (reloaded.getPresetManager().loadPresetFile (fromProcessor));
    // Both sides load the processor's file, which keeps this check on reading apart from the check
    // on writing above.
    ASSERT_TRUE (reloadedOffline.loadPresetFile (fromProcessor));
    for (const auto& d : velmora::parameterDefinitions)
        EXPECT_EQ (reloadedOffline.getRawValue (d.param), reloaded.getRawValue (d.param)) << d.id;

    // A file the processor refuses changes nothing here either.
    const auto broken = scratch.dir.getChildFile ("Broken.velmora");
    // Starts from a preset that has just loaded successfully and alters one attribute, so a
    // refusal can only come from the threshold value.
    const auto xml = juce::parseXML (fromProcessor);
    ASSERT_NE (xml, nullptr);
    auto* threshold = xml->getChildByAttribute ("id", "threshold");
    ASSERT_NE (threshold, nullptr);
    threshold->setAttribute ("value", "-81.3"); // under the range
    ASSERT_TRUE (xml->writeTo (broken));
    EXPECT_FALSE (reloaded.getPresetManager().loadPresetFile (broken));
    EXPECT_FALSE (reloadedOffline.loadPresetFile (broken));
    // Both instances loaded the same good preset earlier, so their thresholds differ if only one
    // of them took the value from the refused file.
    EXPECT_EQ (reloadedOffline.getRawValue (Param::threshold), reloaded.getRawValue (Param::threshold));
}

TEST (OfflinePlugin, RendersTheSameSamplesAsTheProcessor)
{
    // New instances for each channel count keep filter and gain state from the mono pass out of
    // the stereo pass.
    for (const int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        VelmoraProcessor processor;
        OfflinePlugin offline;
        setUnusualValues (processor, offline);

        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        // JUCE expects the bus layout to be settled before prepareToPlay, so input and output are
        // set to the same channel set first.
        ASSERT_TRUE (processor.setChannelLayoutOfBus (true, 0, set));
        ASSERT_TRUE (processor.setChannelLayoutOfBus (false, 0, set));
        processor.prepareToPlay (44100.0, 512);
        ASSERT_TRUE (offline.prepareForFile (channels, 44100.0));

        // The fixed seed gives the same noise on every run, so a mismatch can be reproduced.
        juce::Random random (7);
        juce::MidiBuffer midi;
        for (int block = 0; block < 40; ++block)
        {
            juce::AudioBuffer<float> a (channels, 512);
            // Four loud blocks alternate with four quiet ones: peaks reach 0.4 (about -8 dBFS),
            // then 0.0005 (about -66 dBFS). Forty blocks make five such rounds, so level-dependent
            // state has to move both ways.
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < 512; ++i)
                    a.setSample (c, i, (random.nextFloat() - 0.5f) * (block % 8 < 4 ? 0.8f : 0.001f));
            // Copied before processing, because processBlock overwrites its buffer in place.
            juce::AudioBuffer<float> b (a);

            processor.processBlock (a, midi);
            offline.processBlock (b);
            // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 would count as
            // different. The first mismatch ends the whole test, since later blocks inherit the
            // state that diverged.
            for (int c = 0; c < channels; ++c)
                ASSERT_EQ (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), 512 * sizeof (float)), 0) << "block " << block;
        }
        // Read after the last block, so it compares the state left by the whole run.
        EXPECT_EQ (offline.getGainReductionDb(), processor.getGainReductionDb());
    }
}
} // namespace
