#pragma once

#include "Cli.h"
#include "Options.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

// Many files in one run: each file is a job on one of N worker threads, with its own console
// (what it prints is shown whole, in the files' order), one progress display over all of them and
// a summary naming every file that failed with its reason while the others went on.
namespace velmora::cli
{
// What one file's job left: its exit code and what it printed.
struct JobResult
{
    int exitCode = exitOk;
    std::string out, err;
};

// A job runs one file with its own console; it sets fraction (0 to 1) as it goes.
using FileJob = std::function<int (int index, Console& console, std::atomic<double>& fraction)>;

// What the caller does with each result, on the calling thread, in the files' order.
using ResultHandler = std::function<void (int index, const JobResult& result)>;

// The number of workers when none is asked for: the machine's cores.
int defaultWorkerCount();

// The workers a command was given with --jobs N (1 to 256), or the default. On a bad value returns
// false with error set to the usage message.
bool workerCountOption (const ParsedOptions& options, int& workers, juce::String& error);

// Runs job for indices 0 .. count-1 on `workers` threads. Returns how many jobs failed; stops
// starting new jobs once an interruption is asked for.
int runBatch (int count, int workers, const FileJob& job, const ResultHandler& onResult, Console& console, const char* label);

// A failed file and its reason for the summary: the last line its job printed to the error
// stream, without the "velmora <command>: " in front.
juce::String failureLine (const juce::File& input, const JobResult& result, const char* command);

// The run's summary on the error stream ("processed 3 of 4 files into …; 1 failed:" and each
// failure) and its exit code; an interrupted run prints none and gives 130 or 143.
int finishBatch (Console& console, const char* done, int total, int failed, const std::vector<juce::String>& failures,
                 const juce::String& where = {});
} // namespace velmora::cli
