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
constexpr int exitFailure = 1; // a file failed: bad input, unreadable file, failed write
constexpr int exitUsage = 2;   // unknown command or option, a bad option value

// "velmora COMMAND: message" and then the command's usage lines on err; returns exitUsage.
int usageError (Console& console, const char* command, const juce::String& message, const char* usage);

// "velmora COMMAND: message" on err; returns exitFailure.
int fileFailure (Console& console, const char* command, const juce::String& message);

// "velmora COMMAND: warning: message" on err.
void warn (Console& console, const char* command, const juce::String& message);
} // namespace velmora::cli
