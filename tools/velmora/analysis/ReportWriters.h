#pragma once

#include "TakeReport.h"

#include <juce_core/juce_core.h>

#include <string>

// The report as text for people and as JSON for scripts.
namespace velmora::analysis
{
std::string formatReportText (const TakeReport& report);
juce::String formatReportJson (const TakeReport& report);

// The suggestions as arguments for `velmora process`: --set ID=VALUE ..., quoted where a shell needs it.
std::string processArguments (const TakeReport& report);

// m:ss.ss
std::string clockText (double seconds);
} // namespace velmora::analysis
