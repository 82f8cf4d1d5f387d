#include "Cli.h"

#include "Commands.h"

namespace velmora::cli
{
namespace
{
const char* const version = VELMORA_VERSION;

const char* const mainHelp =
    "Usage: velmora <command> [options]\n"
    "\n"
    "Runs the Velmora DI-prep plug-in offline.\n"
    "\n"
    "Commands:\n"
    "  process IN OUT   run an audio file through Velmora and write the result\n"
    "  tune IN          read the tuner over an audio file\n"
    "  analyze IN       report on a DI take: level, clipping, noise, hum, settings and tuning\n"
    "  params           list the parameters\n"
    "\n"
    "Options:\n"
    "  --help           show help (also: velmora <command> --help)\n"
    "  --version        show the version\n";
} // namespace

int run (const juce::StringArray& args, Console& console)
{
    if (args.isEmpty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help")
    {
        console.out << mainHelp;
        return args.isEmpty() ? exitUsage : exitOk;
    }
    if (args[0] == "--version")
    {
        console.out << "velmora " << version << "\n";
        return exitOk;
    }

    const auto rest = juce::StringArray (args.begin() + 1, args.size() - 1);
    if (args[0] == "process")
        return runProcessCommand (rest, console);
    if (args[0] == "tune")
        return runTuneCommand (rest, console);
    if (args[0] == "analyze")
        return runAnalyzeCommand (rest, console);
    if (args[0] == "params")
        return runParamsCommand (rest, console);

    console.err << "velmora: unknown command \"" << args[0] << "\" (see: velmora --help)\n";
    return exitUsage;
}
} // namespace velmora::cli
