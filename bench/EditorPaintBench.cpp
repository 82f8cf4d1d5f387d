#include "editor/VelmoraEditor.h"
#include "processor/VelmoraProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
enum View
{
    tunerClosed,
    strobe,
    needle
};

// One full repaint of the editor and all its controls into an image, as the 30 Hz refresh asks
// for on every tick. With the tuner open it shows a live reading (A2, a few cents sharp), so the
// display, the readouts and the lit note cell are all drawn at full strength.
void BM_EditorRepaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    VelmoraProcessor processor;
    const auto view = (View) state.range (0);

    auto* mode = processor.parameters.getParameter ("tunerMode");
    mode->setValueNotifyingHost (mode->convertTo0to1 (view == needle ? 1.0f : 0.0f));

    auto& worker = processor.tunerWorker;
    worker.setClock ([] { return 1000.0; });
    worker.frequency = (float) (110.0 * std::pow (2.0, 4.0 / 1200.0));
    worker.confidence = 0.97f;
    worker.timestamp = 990.0;

    VelmoraEditor editor (processor);
    editor.setTunerOpen (view != tunerClosed);

    processor.inputPeak = 0.4f;
    processor.outputPeak = 0.5f;
    for (int tick = 0; tick < 10; ++tick)
        editor.timerCallback();

    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (540, 240));
    }

    const char* labels[] = { "1080x480", "1080x820 tuner open, strobe", "1080x820 tuner open, needle" };
    state.SetLabel (labels[view]);
}
BENCHMARK (BM_EditorRepaint)->Arg (tunerClosed)->Arg (strobe)->Arg (needle)->Unit (benchmark::kMillisecond);
} // namespace
