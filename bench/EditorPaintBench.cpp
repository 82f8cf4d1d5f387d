#include "editor/HeadlessFrame.h"
#include "editor/VelmoraEditor.h"
#include "processor/VelmoraProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
enum Scene
{
    silence,      // tuner closed, no signal: nothing changes
    playing,      // tuner closed, a string plucked every 20 ticks: both meters and the gate readout move
    strobeTuning, // tuner open on a ringing string a few cents sharp, strobe display
    needleTuning  // the same with the needle display
};

const char* const sceneNames[] = { "silence, tuner closed", "meters moving, tuner closed", "tuning, strobe open",
                                   "tuning, needle open" };

// A processor and its window, with what the audio and tuner threads would publish, driven one
// refresh tick at a time. The preset strip looks at an empty folder of its own.
struct Rig
{
    juce::File presetFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("velmora-bench-presets", {}, false);
    VelmoraProcessor processor;
    std::unique_ptr<VelmoraEditor> editor;
    double nowMs = 60000.0;
    int tick = 0;

    explicit Rig (Scene scene)
    {
        presetFolder.createDirectory();
        auto* mode = processor.parameters.getParameter ("tunerMode");
        mode->setValueNotifyingHost (mode->convertTo0to1 (scene == needleTuning ? 1.0f : 0.0f));
        processor.getTunerWorker().setClock ([this] { return nowMs; });

        editor = std::make_unique<VelmoraEditor> (processor, presetFolder);
        editor->setTunerOpen (scene == strobeTuning || scene == needleTuning);
    }

    ~Rig()
    {
        editor.reset();
        presetFolder.deleteRecursively();
    }

    // What the other threads publish before one tick.
    void publish (Scene scene)
    {
        nowMs += 33.0;
        ++tick;
        if (scene == silence)
            return;

        // A pluck every 20 ticks, dying away; the tuner mutes the output while it is open.
        const float pluck = 0.6f * std::pow (0.9f, (float) (tick % 20));
        processor.publishMeters (pluck, scene == playing ? 0.8f * pluck : 0.0f, scene == playing ? 6.0f * (1.0f - pluck) : 0.0f);

        if (scene != playing)
        {
            // A2 about 4 cents sharp, wandering a little as a ringing string does.
            auto& worker = processor.getTunerWorker();
            worker.publishReading ({ 110.0 * std::pow (2.0, (4.0 + std::sin (tick * 0.3)) / 1200.0), 0.97, nowMs - 10.0 });
        }
    }
};

// One 30 Hz tick of the window as a screen shows it: the refresh, then painting exactly the areas
// the refresh asked to repaint into the window's image.
void BM_EditorTick (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    const auto scene = (Scene) state.range (0);
    Rig rig (scene);
    HeadlessFrame frame (*rig.editor);

    // The first frame paints everything; the meters settle within a few seconds.
    for (int i = 0; i < 100; ++i)
    {
        rig.publish (scene);
        rig.editor->timerCallback();
        frame.paintNextFrame();
    }

    double paintedPixels = 0.0;
    for (auto _ : state)
    {
        rig.publish (scene);
        rig.editor->timerCallback();
        const auto area = frame.paintNextFrame();
        for (const auto& r : area)
            paintedPixels += (double) r.getWidth() * (double) r.getHeight();
    }

    state.counters["px/tick"] = benchmark::Counter (paintedPixels / (double) state.iterations());
    // At rest the window ticks at the resting rate: CPU per second at rest is this times the time
    // per tick.
    state.counters["ticks/s"] = 1000.0 / rig.editor->getTimerInterval();
    state.SetLabel (sceneNames[scene]);
}
BENCHMARK (BM_EditorTick)->Arg (silence)->Arg (playing)->Arg (strobeTuning)->Arg (needleTuning)->Unit (benchmark::kMillisecond);

// A paint of the whole window, as when it opens, resizes or the naming panel comes and goes.
void BM_EditorFullPaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    const auto scene = (Scene) state.range (0);
    Rig rig (scene);
    for (int i = 0; i < 10; ++i)
    {
        rig.publish (scene);
        rig.editor->timerCallback();
    }

    juce::Image image (juce::Image::RGB, rig.editor->getWidth(), rig.editor->getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        rig.editor->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (540, 240));
    }

    state.SetLabel (sceneNames[scene]);
}
BENCHMARK (BM_EditorFullPaint)->Arg (playing)->Arg (strobeTuning)->Arg (needleTuning)->Unit (benchmark::kMillisecond);
} // namespace
