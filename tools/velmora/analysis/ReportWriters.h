#pragma once

#include "TakeReport.h"

#include <juce_core/juce_core.h>

#include <string>

// The report as text for people and as JSON for scripts.
namespace velmora::analysis
{
std::string formatReportText (const TakeReport& report);
// Strict JSON (RFC 8259), two-space indented or on one line (JSON Lines), ending with a newline.
std::string formatReportJson (const TakeReport& report, bool oneLine = false);
// One JSON line for a take that could not be analysed: its name, path and the error.
std::string formatFailureJsonLine (const TakeReport& report, const std::string& error);

// Many takes as one table: the header, and one row per take.
std::string formatTableHeader();
std::string formatTableRow (const TakeReport& report);

// The suggestions as arguments for `velmora process`: --set ID=VALUE ..., quoted where a shell needs it.
std::string processArguments (const TakeReport& report);

// m:ss.ss
std::string clockText (double seconds);
} // namespace velmora::analysis
