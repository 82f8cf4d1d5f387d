/*
 * Picks the command named by the first argument, runs it with the remaining ones and turns the
 * outcome into the process exit code. After the command returns, an interruption takes precedence
 * over its code, and then the standard output is flushed to find failed writes. The helpers at the
 * end give messages a common form, and two of them return the matching exit code so that a command
 * can report and return in one statement.
 */
#include "Cli.h"

#include "Commands.h"
#include "Interruption.h"

#include <cerrno>
#include <cstring>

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
    "                   (or many: process IN... --out-dir DIR | --suffix TEXT [--jobs N]);\n"
    "                   an existing file is replaced only with --overwrite\n"
    "  tune IN          read the tuner over an audio file\n"
    "  analyze IN...    report on DI takes: level, clipping, noise, hum, settings and tuning\n"
    "  params           list the parameters\n"
    "\n"
    "Options:\n"
    "  --help           show help (also: velmora <command> --help)\n"
    "  --version        show the version\n"
    "\n"
    "Exit status: 0 success, 1 a file failed (also a failed write to the standard output), 2 a usage\n"
    "error, 130 Ctrl-C, 143 SIGTERM, 129 SIGHUP (a closed terminal).\n";
} // namespace

int run (const juce::StringArray& args, Console& console)
{
    // A missing command is a usage error, so the help goes to the error stream with code 2; help
    // that was asked for goes to the standard output with 0.
    if (args.isEmpty())
    {
        console.err << mainHelp;
        return exitUsage;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help")
    {
        console.out << mainHelp;
        return exitOk;
    }
    if (args[0] == "--version")
    {
        console.out << "velmora " << version << "\n";
        return exitOk;
    }

    // With the command alone this is an empty list, and the command itself decides whether that is
    // enough.
    const auto rest = juce::StringArray (args.begin() + 1, args.size() - 1);
    int code = exitUsage;
    if (args[0] == "process")
        code = runProcessCommand (rest, console);
    else if (args[0] == "tune")
        code = runTuneCommand (rest, console);
    else if (args[0] == "analyze")
        code = runAnalyzeCommand (rest, console);
    else if (args[0] == "params")
        code = runParamsCommand (rest, console);
    else
    {
        console.err << "velmora: unknown command \"" << args[0] << "\"\n\n" << mainHelp;
        return exitUsage;
    }

    if (interruptRequested())
    {
        console.err << "velmora " << args[0] << ": interrupted by " << interruptName() << "; no unfinished file is left\n";
        return interruptExitCode();
    }

    // A report cut short on its way out (a full disk, a reader that went away) is a failure.
    errno = 0;
    // Output may sit in a buffer until now, so a write error can first show up in this flush.
    // errno is cleared beforehand to keep an older, unrelated error out of the message; if it is
    // still 0, no cause is given.
    console.out.flush();
    if (console.out.fail())
    {
        const int cause = errno;
        console.err << "velmora " << args[0] << ": cannot write to the standard output"
                    << (cause != 0 ? ": " + juce::String (std::strerror (cause)) : juce::String()) << "\n";
        // Only a success is turned into a failure: 0 becomes 1, while a usage error stays 2.
        return code == exitOk ? exitFailure : code;
    }
    return code;
}

int usageError (Console& console, const char* command, const juce::String& message, const char* usage)
{
    console.err << "velmora " << command << ": " << message << "\n" << usage << "(see: velmora " << command << " --help)\n";
    return exitUsage;
}

int fileFailure (Console& console, const char* command, const juce::String& message)
{
    console.err << "velmora " << command << ": " << message << "\n";
    return exitFailure;
}

// Returns nothing because a warning leaves the exit code alone.
void warn (Console& console, const char* command, const juce::String& message)
{
    console.err << "velmora " << command << ": warning: " << message << "\n";
}
} // namespace velmora::cli
