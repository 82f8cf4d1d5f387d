/*
 * Prints the parameter table from describeParameters, and takes no arguments except a request for
 * help.
 */
#include "Commands.h"
#include "ParameterArguments.h"

namespace velmora::cli
{
const char* const paramsHelp =
    "Usage: velmora params\n"
    "\n"
    "Lists Velmora's sixteen parameters with ID, name, range, default and choices.\n"
    "Use the IDs with: velmora process --set ID=VALUE\n";

int runParamsCommand (const juce::StringArray& args, Console& console)
{
    // Looked for before the check for stray arguments, so help is shown even when other words
    // stand beside it.
    if (args.contains ("--help") || args.contains ("-h"))
    {
        console.out << paramsHelp;
        return exitOk;
    }
    if (! args.isEmpty())
    {
        console.err << "velmora params: unexpected argument " << args[0] << "\n";
        return exitUsage;
    }

    console.out << describeParameters();
    return exitOk;
}
} // namespace velmora::cli
