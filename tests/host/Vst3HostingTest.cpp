// Hosts the built Velmora.vst3 through JUCE's VST3 hosting, the way a DAW would.

#include "BundleLocation.h"
#include "core/compat/JuceCompat.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <limits>

namespace
{
struct ExpectedParameter
{
    const char* name;
    float defaultPlain;
};

// Hosted VST3 parameters carry hashed IDs, so they are matched by index and name.
const ExpectedParameter expectedParameters[] = {
    { "Input Trim", 0.0f },          { "Output Level", 0.0f },       { "Gate Enabled", 1.0f },
    { "Gate Threshold", -50.0f },    { "Gate Speed", 70.0f },        { "Gate Mode", 1.0f },
    { "EQ Enabled", 1.0f },          { "Low Cut Frequency", 80.0f }, { "Low Cut Slope", 1.0f },
    { "Mid Frequency", 350.0f },     { "Mid Gain", 0.0f },           { "High Cut Frequency", 10000.0f },
    { "High Cut Slope", 1.0f },      { "Tuner A4 Reference", 440.0f }, { "Tuner Display", 0.0f },
    { "Mute Output While Tuning", 1.0f },
};

// Each test gets a fresh instance of the scanned plug-in. Members are destroyed in reverse order,
// so the instance goes before the format manager that created it.
class HostedVst3 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        velmora::compat::addDefaultFormats (formats);
        juce::VST3PluginFormat* vst3 = nullptr;
        // The manager owns the formats; this only borrows a pointer to the VST3 one, so that the
        // scan below goes through no other format.
        for (int i = 0; i < formats.getNumFormats(); ++i)
            if (auto* f = dynamic_cast<juce::VST3PluginFormat*> (formats.getFormat (i)))
                vst3 = f;
        ASSERT_NE (vst3, nullptr);

        juce::OwnedArray<juce::PluginDescription> found;
        const auto pluginFile = velmora::hosttest::vst3PluginFile();
        vst3->findAllTypesForFile (found, pluginFile);
        ASSERT_EQ (found.size(), 1) << pluginFile;
        // Copied because found deletes its descriptions when SetUp ends, while tests read this one
        // and create further instances from it.
        description = *found[0];

        juce::String error;
        instance = formats.createPluginInstance (description, 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
    }

    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_F (HostedVst3, IdentityAsTheHostSeesIt)
{
    EXPECT_EQ (description.name, "Velmora");
    EXPECT_EQ (description.manufacturerName, "Quorvane.");
    EXPECT_EQ (description.version, VELMORA_VERSION);
    EXPECT_EQ (description.category, "Fx|Tools");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (instance->getName(), "Velmora");
    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_TRUE (instance->hasEditor());
}

TEST_F (HostedVst3, SixteenParametersWithNamesAndDefaults)
{
    const auto& params = instance->getParameters();
    // The VST3 wrapper appends its own bypass parameter after ours.
    ASSERT_GE (params.size(), 16);
    for (int i = 0; i < 16; ++i)
    {
        auto* p = dynamic_cast<juce::HostedAudioProcessorParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getName (100), expectedParameters[i].name);
        EXPECT_TRUE (p->isAutomatable());
    }

    // Defaults as plain values, read back through the parameters' own text.
    EXPECT_EQ (params[3]->getCurrentValueAsText().getFloatValue(), -50.0f);
    EXPECT_EQ (params[13]->getCurrentValueAsText().getFloatValue(), 440.0f);
    EXPECT_EQ (params[5]->getCurrentValueAsText(), "Tight");
    EXPECT_EQ (params[8]->getCurrentValueAsText(), "12 dB/oct");
    EXPECT_EQ (params[14]->getCurrentValueAsText(), "Strobe");
    EXPECT_NEAR (params[9]->getCurrentValueAsText().getFloatValue(), 350.0f, 0.5f);
    // Both sides are normalised values from 0 to 1, so one tolerance suits all sixteen, whatever
    // their plain ranges.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR (params[i]->getValue(), params[i]->getDefaultValue(), 1e-6) << expectedParameters[i].name;
}

TEST_F (HostedVst3, ProcessesAudio)
{
    // Gate off so a quiet test tone passes; -6 dB output.
    auto& params = instance->getParameters();
    // Index 2 is Gate Enabled and index 1 is Output Level. The setter takes a normalised value, so
    // the parameter itself first converts the text "-6".
    params[2]->setValueNotifyingHost (0.0f);
    params[1]->setValueNotifyingHost (params[1]->getValueForText ("-6"));

    instance->setPlayConfigDetails (2, 2, 48000.0, 512);
    instance->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    long long pos = 0;
    for (int block = 0; block < 40; ++block)
    {
        // processBlock overwrites the buffer in place, so the tone is written afresh for each
        // block. pos carries its phase on: the second block starts at sample 512, and the sine has
        // no jump at block edges.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) (pos + i) / 48000.0));
        pos += 512;
        instance->processBlock (buffer, midi);
        // The first 20 blocks, 10240 samples or about 213 ms, are left out so that start-up and
        // the parameter changes can settle before the peak is taken.
        if (block >= 20)
            peak = std::max (peak, buffer.getMagnitude (0, 0, 512));
    }
    instance->releaseResources();

    // 1 kHz sits in the EQ's passband at its defaults: 0.5 at -6 dB is about 0.25.
    EXPECT_NEAR (peak, 0.5f * std::pow (10.0f, -6.0f / 20.0f), 0.02f);
}

TEST_F (HostedVst3, StateRoundTripsThroughTheHostInterface)
{
    auto& params = instance->getParameters();
    params[3]->setValueNotifyingHost (params[3]->getValueForText ("-62.5"));
    params[12]->setValueNotifyingHost (params[12]->getValueForText ("48 dB/oct"));

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    ASSERT_GT (state.getSize(), 8u);
    const float savedThreshold = params[3]->getValue();
    const float savedSlope = params[12]->getValue();

    // Both go to the bottom of their ranges before the restore, so that the checks do not simply
    // read back what was set above.
    params[3]->setValueNotifyingHost (0.0f);
    params[12]->setValueNotifyingHost (0.0f);
    instance->setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_NEAR (params[3]->getValue(), savedThreshold, 1e-6);
    EXPECT_NEAR (params[12]->getValue(), savedSlope, 1e-6);
    EXPECT_NEAR (params[3]->getCurrentValueAsText().getFloatValue(), -62.5f, 1e-3);
    EXPECT_EQ (params[12]->getCurrentValueAsText(), "48 dB/oct");
}

// A reference automated to NaN leaves the last finite one as the instance's reference: the one the
// tuner reads notes against, and the one a saved session carries into a new instance.
TEST_F (HostedVst3, NonFiniteReferenceKeepsTheLastFiniteOne)
{
    auto* reference = instance->getParameters()[13];
    reference->setValueNotifyingHost (reference->getValueForText ("432"));
    reference->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());

    juce::MemoryBlock state;
    instance->getStateInformation (state);

    juce::String error;
    // A second instance can get the value only from the saved state. It starts at the default of
    // 440, far outside the 0.05 tolerance around 432, so a reference that fell back to its default
    // would show.
    auto restored = formats.createPluginInstance (description, 48000.0, 512, error);
    ASSERT_NE (restored, nullptr) << error;
    restored->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (restored->getParameters()[13]->getCurrentValueAsText().getFloatValue(), 432.0f, 0.05f);
}

// NaN or infinity sent by the host to any parameter never reaches the output, and once a valid
// value follows, the instance sounds exactly like one that never saw the bad value.
TEST_F (HostedVst3, NonFiniteAutomationLeavesNoTrace)
{
    juce::String error;
    // A twin that receives the same audio and the same valid values but never a non-finite one;
    // its output is the yardstick.
    auto clean = formats.createPluginInstance (description, 48000.0, 512, error);
    ASSERT_NE (clean, nullptr) << error;

    for (auto* p : { instance.get(), clean.get() })
    {
        p->setPlayConfigDetails (2, 2, 48000.0, 512);
        p->prepareToPlay (48000.0, 512);
    }

    // Shared by the calls of run, so the tone continues in phase from one call to the next.
    long long pos = 0;
    // Runs both instances over the same blocks of a low E; true when the first stayed finite.
    const auto run = [&] (int blocks, float* largestDifference)
    {
        juce::AudioBuffer<float> a (2, 512), b (2, 512);
        juce::MidiBuffer midi;
        bool finite = true;
        for (int block = 0; block < blocks; ++block, pos += 512)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    a.setSample (c, i, 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 82.4 * (double) (pos + i) / 48000.0));
            b.makeCopyOf (a);
            instance->processBlock (a, midi);
            clean->processBlock (b, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                {
                    // Once false this stays false, so one bad sample anywhere in the call is
                    // enough.
                    finite = finite && std::isfinite (a.getSample (c, i));
                    // std::max keeps its first argument when the second is NaN, so a NaN
                    // difference would not show here; the finite flag catches it for the first
                    // instance.
                    if (largestDifference != nullptr)
                        *largestDifference = std::max (*largestDifference, std::abs (a.getSample (c, i) - b.getSample (c, i)));
                }
        }
        return finite;
    };

    // Both instances live through all 48 rounds, 16 parameters with three bad values each, so
    // later rounds start from the settings that earlier ones left behind.
    for (int index = 0; index < 16; ++index)
    {
        for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity() })
        {
            // Sent to the first instance alone. The twin keeps its last valid value, so this
            // stretch is checked only for finite output, not for equality.
            instance->getParameters()[index]->setValue (bad);
            EXPECT_TRUE (run (8, nullptr)) << expectedParameters[index].name << " = " << bad;

            // Picks a value at least 0.3 away from the default: a normalised default of 1.0 gives
            // 0.2, and one of 0.0 gives 0.8.
            const float valid = instance->getParameters()[index]->getDefaultValue() > 0.5f ? 0.2f : 0.8f;
            instance->getParameters()[index]->setValue (valid);
            clean->getParameters()[index]->setValue (valid);
            // These 60 blocks, 30720 samples or 640 ms, give any difference left from the bad
            // phase time to die away. Only the next 4 blocks are compared, and those must match
            // exactly, with no tolerance.
            run (60, nullptr);
            float largest = 0.0f;
            EXPECT_TRUE (run (4, &largest)) << expectedParameters[index].name << " = " << bad;
            EXPECT_EQ (largest, 0.0f) << expectedParameters[index].name << " = " << bad;
        }
    }

    for (auto* p : { instance.get(), clean.get() })
        p->releaseResources();
}
} // namespace
