#include "Commands.h"

namespace velmora::cli
{
const char* const tuneHelp = "Usage: velmora tune IN [--csv] [--reference HZ]\n";

int runTuneCommand (const juce::StringArray&, Console& console)
{
    console.err << "velmora tune: not available yet\n";
    return exitFailure;
}
} // namespace velmora::cli
