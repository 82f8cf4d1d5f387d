#include "Cli.h"

#include "analysis/SyntheticTake.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <ctime>
#include <sstream>

namespace
{
using namespace velmora::analysis;

// A session of takes like a DI session's: eight 20 s takes of the example recipe (48 kHz mono,
// 24-bit WAV), written once.
struct Session
{
    static constexpr int takes = 8;
    static constexpr double seconds = 20.0;

    Session()
    {
        folder.createDirectory();
        outDir.createDirectory();
        auto recipe = exampleRecipe();
        recipe.seconds = seconds;
        for (int i = 0; i < takes; ++i)
        {
            const auto file = folder.getChildFile ("take" + juce::String (i) + ".wav");
            juce::String error;
            ok = writeSyntheticTake (recipe, file, error) && ok;
            files.add (file.getFullPathName());
        }
    }
    ~Session() { folder.deleteRecursively(); }

    const juce::File folder = juce::File::createTempFile ("velmora-session");
    const juce::File outDir = folder.getChildFile ("out");
    juce::StringArray files;
    bool ok = true;
};

// Runs the command line over the session with range(0) workers. Counters: files per second (wall
// clock) and the CPU seconds the whole process spends per hour of audio (all threads).
void runSession (benchmark::State& state, juce::StringArray args)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    static Session session;
    if (! session.ok)
    {
        state.SkipWithError ("cannot write the session");
        return;
    }
    for (auto& a : args)
        if (a == "OUTDIR")
            a = session.outDir.getFullPathName();
    args.addArray ({ "--jobs", juce::String (state.range (0)) });
    args.addArray (session.files);

    const auto cpuStart = std::clock();
    for (auto _ : state)
    {
        std::ostringstream out, err;
        velmora::cli::Console console { out, err, false };
        if (velmora::cli::run (args, console) != velmora::cli::exitOk)
            state.SkipWithError (err.str().c_str());
    }
    const double cpuSeconds = (double) (std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double audioHours = (double) state.iterations() * Session::takes * Session::seconds / 3600.0;
    state.counters["files/s"] = benchmark::Counter ((double) state.iterations() * Session::takes, benchmark::Counter::kIsRate);
    state.counters["cpu_s_per_audio_h"] = cpuSeconds / audioHours;
}

void BM_BatchProcess (benchmark::State& state)
{
    // Each iteration writes the same outputs again, which the tool replaces only when asked.
    runSession (state, juce::StringArray::fromTokens ("process --out-dir OUTDIR --overwrite --set threshold=-45 --set lowHz=58", " ", ""));
}
BENCHMARK (BM_BatchProcess)->Arg (1)->Arg (2)->UseRealTime()->Unit (benchmark::kMillisecond)->Iterations (3);

void BM_BatchAnalyze (benchmark::State& state)
{
    runSession (state, juce::StringArray::fromTokens ("analyze --json", " ", ""));
}
BENCHMARK (BM_BatchAnalyze)->Arg (1)->Arg (2)->UseRealTime()->Unit (benchmark::kMillisecond)->Iterations (2);
} // namespace
