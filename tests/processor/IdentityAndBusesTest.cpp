/*
 * Pins what a host can learn about the plug-in from outside: its name, its single program, MIDI,
 * tail and latency figures, its buses and its editor. Every test builds its own processor, so no
 * state carries over from one to the next. The layout cases only ask whether an arrangement would
 * be accepted, while the editor test follows a call from the processor into a supplied factory and
 * back.
 */
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

TEST (Identity, NameProgramsMidiTailAndLatency)
{
    VelmoraProcessor p;
    EXPECT_EQ (p.getName(), "Velmora");
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    // Only index 0 names a real program; -1, 1 and 7 must still give the same name.
    for (int index : { -1, 0, 1, 7 })
        EXPECT_EQ (p.getProgramName (index), "Default") << index;

    // Neither call may have an effect: the current program stays 0 and keeps its name.
    p.setCurrentProgram (3);
    p.changeProgramName (0, "Renamed");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");

    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    // Latency is read after preparation, so a delay reported from there would show up too.
    p.prepareToPlay (48000.0, 512);
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_EQ (p.getBypassParameter(), nullptr);
}

TEST (Identity, DefaultBusesAreNamedStereoAndEnabled)
{
    VelmoraProcessor p;
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (p.getMainBusNumOutputChannels(), 2);
}

TEST (Identity, BusLayouts)
{
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::disabled(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
    };

    VelmoraProcessor p;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }

    // Here the input bus is absent from the list, whereas the disabled() cases keep a bus without
    // channels.
    juce::AudioProcessor::BusesLayout noInput;
    noInput.outputBuses.add (Set::stereo());
    EXPECT_FALSE (p.checkBusesLayoutSupported (noInput));
}

// The window comes from the factory the plug-in's entry point hands over; a processor made without
// one (tests, benchmarks) says it has none instead of making one.
TEST (Identity, EditorComesFromTheFactory)
{
    VelmoraProcessor withoutWindow;
    EXPECT_FALSE (withoutWindow.hasEditor());
    EXPECT_EQ (withoutWindow.createEditor(), nullptr);

    VelmoraProcessor* askedFor = nullptr;
    VelmoraProcessor p ([&askedFor] (VelmoraProcessor& processor) -> juce::AudioProcessorEditor*
                        {
                            askedFor = &processor;
                            return new juce::GenericAudioProcessorEditor (processor);
                        });
    EXPECT_TRUE (p.hasEditor());
    // The caller owns the editor. Declared after p, it is destroyed first, while the processor it
    // refers to still exists.
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (askedFor, &p);
    EXPECT_EQ (editor->getAudioProcessor(), &p);
}
} // namespace
