#include "processor/VelmoraProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
// setStateInformation of a state carrying N legacy "eqFirst" children (21 bytes each, so a little
// under 50,000 fit in the size bound; a larger state is refused unread), which are dropped on
// every restore. Should scale linearly.
void BM_RestoreWithLegacyChildren (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    VelmoraProcessor source;
    auto tree = source.parameters.copyState();
    for (int i = 0; i < state.range (0); ++i)
        tree.appendChild (juce::ValueTree ("PARAM").setProperty ("id", "eqFirst", nullptr), nullptr);

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), block);

    for (auto _ : state)
    {
        VelmoraProcessor p;
        p.setStateInformation (block.getData(), (int) block.getSize());
        benchmark::DoNotOptimize (p.getPresetManager().getPresetName());
    }
    state.SetComplexityN (state.range (0));
}
BENCHMARK (BM_RestoreWithLegacyChildren)->Arg (3000)->Arg (6000)->Arg (12000)->Arg (24000)->Arg (48000)->Unit (benchmark::kMillisecond)->Complexity();
} // namespace
