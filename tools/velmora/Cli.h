#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

namespace velmora::cli
{
// Where a command writes; progress goes to err only when showProgress is set.
struct Console
{
    std::ostream& out;
    std::ostream& err;
    bool showProgress = false;
};

// Runs the command line (without the program name). Returns the process exit code.
int run (const juce::StringArray& args, Console& console);

// Exit codes.
constexpr int exitOk = 0;
constexpr int exitFailure = 1; // bad input, unreadable file, failed write
constexpr int exitUsage = 2;   // unknown command or option
} // namespace velmora::cli
