/*
 * Drives the editor's construction and destruction while the processor is in use. One test opens
 * and closes a hundred editors over a processor whose processBlock runs on a second thread, so
 * both sides reach the processor at the same time. The other puts a probe inside an editor and
 * records the state it finds while that editor is being destroyed. In both, the processor is
 * declared first and so outlives the editors and the audio thread.
 */
#include "EditorFixture.h"

#include <atomic>
#include <thread>

namespace
{
// Runs processBlock on its own thread, as a host's audio thread would, until stopped.
class AudioThread
{
public:
    explicit AudioThread (VelmoraProcessor& p) : processor (p)
    {
        // Preparation ends before the thread starts, so the first processBlock call finds the
        // processor ready.
        processor.prepareToPlay (48000.0, 256);
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread()
    {
        running = false;
        // The join waits for the block in progress, so releaseResources cannot overlap a
        // processBlock call.
        thread.join();
        processor.releaseResources();
    }

    std::atomic<long> blocks { 0 };

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        long long position = 0;
        while (running)
        {
            testutil::fill (buffer, position, [] (long long i) { return testutil::sine (110.0, 48000.0, i, 0.5f); });
            processor.processBlock (buffer, midi);
            position += 256;
            ++blocks;
        }
    }

    VelmoraProcessor& processor;
    std::atomic<bool> running { true };
    std::thread thread;
};

// A child that notes what it sees when the window takes its look and feel away.
struct TeardownProbe : juce::Component
{
    VelmoraEditor* editor = nullptr;
    VelmoraProcessor* processor = nullptr;
    bool closing = false;
    // lookWasOurs starts true and the others false, so a teardown that never reaches the probe
    // fails the checks.
    bool sawTeardown = false, timerWasStopped = false, tunerWasClosed = false, lookWasOurs = true;

    void lookAndFeelChanged() override
    {
        if (! closing)
            return;
        sawTeardown = true;
        timerWasStopped = ! editor->isTimerRunning();
        tunerWasClosed = ! processor->isTunerOpen();
        lookWasOurs = dynamic_cast<VelmoraLook*> (&getLookAndFeel()) != nullptr;
    }
};
} // namespace

TEST (EditorLifecycle, OpensAndClosesWhileAudioRuns)
{
    VelmoraProcessor processor;
    AudioThread audio (processor);

    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    while (audio.blocks.load() < 4 && juce::Time::getMillisecondCounter() < deadline)
        std::this_thread::yield();
    ASSERT_GE (audio.blocks.load(), 4);

    bool sawSignal = false;
    for (int round = 0; round < 100; ++round)
    {
        auto editor = std::make_unique<VelmoraEditor> (processor);
        if (round % 2 == 1)
            editor->setTunerOpen (true);

        editor->timerCallback();
        // A sine of amplitude 0.5 peaks near -6 dB, well above the -20 dB limit; one round that
        // shows it is enough.
        sawSignal = sawSignal || editor->getInputSection().meter.getShownDb() > -20.0f;
        if (round % 10 == 0)
            snapshot (*editor);

        editor.reset();
        ASSERT_FALSE (processor.isTunerOpen()) << round;
    }
    EXPECT_TRUE (sawSignal);
}

TEST (EditorLifecycle, TeardownStopsTheTimerClosesTheTunerThenDropsTheLook)
{
    VelmoraProcessor processor;
    // Declared outside the editor's scope, so its records can be read once the editor is gone.
    TeardownProbe probe;
    {
        VelmoraEditor editor (processor);
        editor.addAndMakeVisible (probe);
        editor.setTunerOpen (true);
        probe.editor = &editor;
        probe.processor = &processor;
        ASSERT_NE (dynamic_cast<VelmoraLook*> (&probe.getLookAndFeel()), nullptr);
        probe.closing = true;
    }

    EXPECT_TRUE (probe.sawTeardown);
    EXPECT_TRUE (probe.timerWasStopped);
    EXPECT_TRUE (probe.tunerWasClosed);
    EXPECT_FALSE (probe.lookWasOurs);
    EXPECT_EQ (probe.getParentComponent(), nullptr);
}
