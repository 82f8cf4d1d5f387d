#include "editor/VelmoraEditor.h"
#include "processor/VelmoraProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
// One full repaint of the editor and all its controls into an image, as the 30 Hz refresh asks
// for on every tick. Argument: 0 = tuner closed (1080 x 480), 1 = tuner open (1080 x 820).
void BM_EditorRepaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    VelmoraProcessor processor;
    VelmoraEditor editor (processor);
    editor.setTunerOpen (state.range (0) != 0);

    processor.inputPeak = 0.4f;
    processor.outputPeak = 0.5f;
    editor.timerCallback();

    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (540, 240));
    }
    state.SetLabel (state.range (0) != 0 ? "1080x820 tuner open" : "1080x480");
}
BENCHMARK (BM_EditorRepaint)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
} // namespace
