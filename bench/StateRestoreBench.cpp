#include "processor/VelmoraProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
// setStateInformation of a state carrying N legacy "eqFirst" children (21 bytes each, so about
// 50,000 fit in the size bound), which are dropped on every restore. Should scale linearly.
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
        benchmark::DoNotOptimize (p.getPresetName());
    }
    state.SetComplexityN (state.range (0));
}
BENCHMARK (BM_RestoreWithLegacyChildren)->RangeMultiplier (2)->Range (3125, 50000)->Unit (benchmark::kMillisecond)->Complexity();
} // namespace
