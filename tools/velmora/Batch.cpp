/*
 * Runs one job per file on a pool of threads while the calling thread shows the results in file
 * order. Workers draw indices from a shared counter and leave each exit code and printed text in
 * that index's slot; the caller waits for the next slot in line, hands it to the handler and
 * updates a joint progress display. The failures the caller gathers, with failureLine for the
 * wording, then go to finishBatch for the summary and exit code.
 */
#include "Batch.h"

#include "Interruption.h"
#include "Progress.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace velmora::cli
{
// hardware_concurrency may return 0 when the number is unknown, hence the lower bound.
int defaultWorkerCount() { return std::max (1, (int) std::thread::hardware_concurrency()); }

bool workerCountOption (const ParsedOptions& options, int& workers, juce::String& error)
{
    workers = defaultWorkerCount();
    if (! options.has ("--jobs"))
        return true;
    const auto value = options.value ("--jobs");
    workers = value.getIntValue();
    // The digits test is needed because getIntValue would read "4x" as 4.
    if (value.isEmpty() || ! value.containsOnly ("0123456789") || workers < 1 || workers > 256)
    {
        error = "--jobs must be a whole number from 1 to 256";
        return false;
    }
    return true;
}

int runBatch (int count, int workers, const FileJob& job, const ResultHandler& onResult, Console& console, const char* label)
{
    struct Slot
    {
        std::atomic<double> fraction { 0.0 };
        std::atomic<bool> finished { false };
        JobResult result;
    };
    std::vector<std::unique_ptr<Slot>> slots;
    for (int i = 0; i < count; ++i)
        slots.push_back (std::make_unique<Slot>());

    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<int> next { 0 };

    const auto work = [&]
    {
        // The atomic increment gives each index to exactly one worker. After an interruption the
        // remaining slots are still marked finished, with the interrupt code, so the display loop
        // reaches count instead of waiting forever.
        for (int i = next++; i < count; i = next++)
        {
            auto& slot = *slots[(size_t) i];
            if (! interruptRequested())
            {
                std::ostringstream out, err;
                Console own { out, err, false };
                slot.result.exitCode = job (i, own, slot.fraction);
                slot.result.out = out.str();
                slot.result.err = err.str();
            }
            else
                slot.result.exitCode = interruptExitCode();
            {
                // The result is complete before finished is set and is not touched afterwards, so
                // the caller may read it without the lock.
                const std::lock_guard<std::mutex> lock (mutex);
                slot.finished = true;
            }
            changed.notify_one();
        }
    };

    std::vector<std::thread> threads;
    // Never more threads than files: 8 workers for 3 files start 3. With no files, one thread
    // starts and ends at once.
    for (int w = 0; w < std::clamp (workers, 1, std::max (count, 1)); ++w)
        threads.emplace_back (work);

    int failed = 0, shown = 0;
    {
        Progress progress (console.err, console.showProgress, label);
        std::unique_lock<std::mutex> lock (mutex);
        while (shown < count)
        {
            // The timeout redraws the progress while no job finishes, and limits the delay if a
            // notification came before this wait.
            changed.wait_for (lock, std::chrono::milliseconds (100));
            // Each finished file in order, as soon as those before it are shown.
            while (shown < count && slots[(size_t) shown]->finished)
            {
                auto& result = slots[(size_t) shown]->result;
                // Unlocked so that workers can report their files while the handler runs.
                lock.unlock();
                progress.clear();
                failed += result.exitCode != exitOk ? 1 : 0;
                onResult (shown, result);
                lock.lock();
                ++shown;
            }
            double done = 0.0;
            for (const auto& slot : slots)
                done += slot->finished ? 1.0 : std::clamp (slot->fraction.load(), 0.0, 1.0);
            // Each file is worth 1000 steps: one finished and one half done out of 4 give 1500 of
            // 4000.
            progress.update ((std::int64_t) (1000.0 * done), (std::int64_t) 1000 * count);
        }
    }
    for (auto& t : threads)
        t.join();
    return failed;
}

juce::String failureLine (const juce::File& input, const JobResult& result, const char* command)
{
    // Without a line break fromLastOccurrenceOf returns the whole text, so a single line works
    // too.
    const auto reason = juce::String (result.err).trim().fromLastOccurrenceOf ("\n", false, false);
    return input.getFullPathName() + ": " + reason.fromFirstOccurrenceOf ("velmora " + juce::String (command) + ": ", false, false);
}

int finishBatch (Console& console, const char* done, int total, int failed, const std::vector<juce::String>& failures,
                 const juce::String& where)
{
    if (interruptRequested())
        return interruptExitCode();
    console.err << done << " " << (total - failed) << " of " << total << " files" << where
                << (failed > 0 ? "; " + juce::String (failed) + " failed:" : juce::String()) << "\n";
    for (const auto& f : failures)
        console.err << "  " << f << "\n";
    return failed > 0 ? exitFailure : exitOk;
}
} // namespace velmora::cli
