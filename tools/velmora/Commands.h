#pragma once

#include "Cli.h"

namespace velmora::cli
{
int runProcessCommand (const juce::StringArray& args, Console& console);
int runTuneCommand (const juce::StringArray& args, Console& console);
int runParamsCommand (const juce::StringArray& args, Console& console);
int runAnalyzeCommand (const juce::StringArray& args, Console& console);

// Each command's help after its usage lines, which the command prints first (one owner each).
extern const char* const processHelp;
extern const char* const tuneHelp;
extern const char* const paramsHelp;
extern const char* const analyzeHelp;
} // namespace velmora::cli
