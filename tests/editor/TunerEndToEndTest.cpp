#include "TunerPanelFixture.h"

using namespace tunerpixels;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double tickMs = 33.0;

float tone110 (long long i) { return testutil::sine (110.0, sampleRate, i, 0.5f); }

// A processor and its editor driven in audio time, as a host would drive them but without the
// tuner thread: after each block the analysis step runs on the test thread, and the editor's
// refresh ticks every 33 ms of audio. The readings are stamped with the same audio clock.
class AudioTimeRig
{
public:
    VelmoraProcessor processor;
    std::unique_ptr<VelmoraEditor> editor;
    double clockMs = 0.0;
    juce::AudioBuffer<float> input { 2, blockSize }, output { 2, blockSize };

    explicit AudioTimeRig (bool barePath = false)
    {
        // Without the gate and the EQ the output is the input times the output and mute gains.
        if (barePath)
        {
            testutil::setPlain (processor, Param::gateOn, 0.0f);
            testutil::setPlain (processor, Param::eqOn, 0.0f);
        }
        editor = std::make_unique<VelmoraEditor> (processor);

        processor.prepareToPlay (sampleRate, blockSize);
        auto& worker = processor.getTunerWorker();
        worker.stopThread (2000);
        worker.setClock ([this] { return clockMs; });
        worker.resetAnalysis();
    }

    void playBlock()
    {
        testutil::fill (input, position, tone110);
        output.makeCopyOf (input);
        juce::MidiBuffer midi;
        processor.processBlock (output, midi);
        position += blockSize;

        clockMs += 1000.0 * blockSize / sampleRate;
        processor.getTunerWorker().runAnalysisStep();
        while (clockMs >= nextTickMs)
        {
            editor->timerCallback();
            nextTickMs += tickMs;
        }
    }

    // Plays for the given audio time; returns the audio time (ms) of the first tick after which
    // the condition held, or -1.
    double playFor (double ms, const std::function<bool()>& condition = {})
    {
        double metAt = -1.0;
        for (const double end = clockMs + ms; clockMs < end;)
        {
            playBlock();
            if (metAt < 0.0 && condition && condition())
                metAt = clockMs;
        }
        return metAt;
    }

    // Output / input at each sample of the last block where the input is not near a zero crossing.
    std::vector<std::pair<int, double>> gains() const
    {
        std::vector<std::pair<int, double>> g;
        for (int i = 0; i < blockSize; ++i)
            if (std::abs (input.getSample (0, i)) > 0.05f)
                g.push_back ({ i, (double) output.getSample (0, i) / (double) input.getSample (0, i) });
        return g;
    }

private:
    long long position = 0;
    double nextTickMs = tickMs;
};
} // namespace

TEST (TunerPanelEndToEnd, ATwoHundredTenHertzToneShowsA2WithinHalfASecond)
{
    AudioTimeRig rig;
    rig.editor->setTunerOpen (true);

    const auto& display = rig.editor->getTunerPanel().getDisplay();
    const double shownAt = rig.playFor (500.0, [&] { return display.tracking && display.lastNote == 45; });
    ASSERT_GT (shownAt, 0.0) << "no A2 within 0.5 s";
    EXPECT_LE (shownAt, 500.0);

    EXPECT_TRUE (display.tracking);
    EXPECT_EQ (display.lastNote, 45);
    EXPECT_NEAR (display.cents, 0.0, 1.0);

    const auto image = snapshot (*rig.editor);
    EXPECT_GT (statusMatch (image, "TRACKING", accentInk (1.0f)), 0.9);
    EXPECT_GT (noteMatch (image, "A2", 1.0f), 0.9);
    EXPECT_EQ (litCells (image), std::vector<int> { 9 });
}

TEST (TunerPanelEndToEnd, OutputIsMutedWhileTuningAndTheTunerStillHearsTheInput)
{
    const double a = std::exp (-1.0 / (sampleRate * 0.005)); // 5 ms one-pole step

    for (const bool mute : { true, false })
    {
        SCOPED_TRACE (mute ? "mute on" : "mute off");
        AudioTimeRig rig (true);
        auto& editor = *rig.editor;
        ASSERT_TRUE (editor.getTunerPanel().muteSwitch.getToggleState()); // on by default
        if (! mute)
            click (editor.getTunerTile().tileMuteSwitch);

        rig.playFor (100.0);
        for (const auto& [i, gain] : rig.gains())
            ASSERT_NEAR (gain, 1.0, 1e-4) << i;

        // Opening fades the output out from the next block's first sample on.
        click (editor.getTunerTile().tunerOpenButton);
        ASSERT_TRUE (editor.isTunerOpen());
        rig.playBlock();
        for (const auto& [i, gain] : rig.gains())
            ASSERT_NEAR (gain, mute ? std::pow (a, i + 1) : 1.0, 1e-4) << i;

        // The tuner reads the input all the same, and the input meter keeps moving.
        rig.playFor (600.0);
        EXPECT_TRUE (editor.getTunerPanel().getDisplay().tracking);
        EXPECT_EQ (editor.getTunerPanel().getDisplay().lastNote, 45);
        EXPECT_GT (editor.getInputSection().meter.getShownDb(), -7.0f);
        if (mute)
        {
            EXPECT_LT (rig.output.getMagnitude (0, blockSize), 1e-6f);
            EXPECT_LT (editor.getOutputSection().meter.getShownDb(), -30.0f); // falling at its rate towards silence
        }
        else
        {
            EXPECT_GT (editor.getOutputSection().meter.getShownDb(), -7.0f);
        }

        // Closing fades it back in.
        click (editor.getTunerPanel().tunerCloseButton);
        ASSERT_FALSE (editor.isTunerOpen());
        rig.playBlock();
        for (const auto& [i, gain] : rig.gains())
            ASSERT_NEAR (gain, mute ? 1.0 - std::pow (a, i + 1) : 1.0, 1e-4) << i;
    }
}
