#include "Commands.h"
#include "ParameterArguments.h"

#include "processor/VelmoraProcessor.h"

namespace velmora::cli
{
const char* const paramsHelp =
    "Usage: velmora params\n"
    "\n"
    "Lists Velmora's sixteen parameters with ID, name, range, default and choices.\n"
    "Use the IDs with: velmora process --set ID=VALUE\n";

int runParamsCommand (const juce::StringArray& args, Console& console)
{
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

    VelmoraProcessor processor;
    console.out << describeParameters (processor);
    return exitOk;
}
} // namespace velmora::cli
