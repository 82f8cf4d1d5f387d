#pragma once

#include "Cli.h"

// velmora-lab: the tuner's test bench, for development only (built with the tests and benchmarks,
// never packaged). It writes test material with known pitches and scores the tuner against it.
namespace velmora::lab
{
// Runs the lab's command line (without the program name). Returns the process exit code.
int run (const juce::StringArray& args, cli::Console& console);
} // namespace velmora::lab
