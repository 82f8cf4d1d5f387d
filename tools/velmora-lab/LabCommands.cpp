/*
 * Runs the tuner test bench from the command line: one command writes test takes with their truth
 * file, the other scores the tuner against such a file. run parses the arguments, rejects options
 * that belong to the other command and hands over to makeMaterial or score, which call the
 * tunerbench functions. Results go to the console's out stream, while errors and progress go to
 * err, so the table can be redirected alone. Each path returns the process's exit status.
 */
#include "LabCommands.h"

#include "Interruption.h"
#include "Options.h"
#include "ParameterArguments.h"
#include "Progress.h"
#include "TunerHarness.h"
#include "TunerMaterial.h"

namespace velmora::lab
{
namespace
{
using cli::Console;
using cli::exitFailure;
using cli::exitOk;
using cli::exitUsage;

// Kept apart from the help text because a usage error prints only this part, while --help prints
// both.
const char* const usage =
    "Usage: velmora-lab make-material FOLDER [--quick] [--recorded]\n"
    "       velmora-lab score TRUTH.csv [--reference HZ] [--only PREFIX] [--list-missed]\n";

const char* const help =
    "\n"
    "The tuner's test bench.\n"
    "\n"
    "make-material writes test takes and their truth.csv into FOLDER: synthetic plucked guitar and\n"
    "bass notes over silence, mains hum and noise, with note ends and string changes; --quick writes\n"
    "the small regression set instead of the full one; --recorded renders sampled guitars and basses\n"
    "(fluidsynth with timgm6mb-soundfont, timidity with freepats) instead.\n"
    "\n"
    "score runs every file a truth file lists (file,condition,start_s,end_s,hz per note, files\n"
    "beside the truth file) and prints the tuner's accuracy per condition: readings within 1 and 3\n"
    "cents, octave errors, time to show a note, tracking after notes end and string changes.\n"
    "\n"
    "Options:\n"
    "  --reference HZ   A4 reference, 400 to 480 (default 440)\n"
    "  --only PREFIX    with score: only the files whose names start with PREFIX (one source of\n"
    "                   the recorded set: timgm- or freepats-)\n"
    "  --list-missed    with score: also list every note that misses a goal, and how\n"
    "  --help           show this help\n"
    "\n"
    "Exit status: 0 success, 1 a file failed, 2 a usage error, 130/143 interrupted.\n";

// For mistakes in the command line itself; work that fails once started goes through failure
// instead.
int usageError (Console& console, const juce::String& message)
{
    console.err << "velmora-lab: " << message << "\n" << usage << "(see: velmora-lab --help)\n";
    return exitUsage;
}

// An interrupted job also comes back as failed, so the interruption is checked first: it returns
// its own exit code and prints no error message.
int failure (Console& console, const juce::String& message)
{
    if (cli::interruptRequested())
        return cli::interruptExitCode();
    console.err << "velmora-lab: " << message << "\n";
    return exitFailure;
}

int makeMaterial (const juce::File& folder, bool quick, bool recorded, Console& console)
{
    juce::String error;
    if (! tunerbench::writeMaterial (folder, quick, error, recorded))
        return failure (console, error);
    console.out << "wrote the takes and truth.csv to " << folder.getFullPathName() << "\n";
    return exitOk;
}

// The status tells whether the run completed, not how well the tuner did: notes that miss a goal
// still end in exitOk. An empty onlyPrefix is what run passes when --only is not given.
int score (const juce::File& truthFile, double reference, const juce::String& onlyPrefix, bool listMissed, Console& console)
{
    juce::String error;
    cli::Progress progress (console.err, console.showProgress, "tuning");
    tunerbench::HarnessResult result;
    // The callback holds progress by reference, which works because progress outlives this call.
    if (! tunerbench::runHarness (truthFile, reference, result, error,
                                  [&progress] (int done, int total) { progress.update (done, total); }, onlyPrefix.toStdString()))
        return failure (console, error);
    console.out << tunerbench::formatHarnessTable (result);
    if (listMissed)
        console.out << "\nNotes that miss a goal:\n" << tunerbench::formatMissedNotes (result);
    return exitOk;
}
} // namespace

int run (const juce::StringArray& args, Console& console)
{
    if (args.isEmpty())
        return usageError (console, "expected a command");

    const auto command = args[0];
    cli::ParsedOptions options;
    juce::String error;
    // The command is cut off before parsing, and true marks the options that take a value. One
    // table serves both commands, so an option of the wrong command passes here and is refused
    // further down.
    if (! cli::parseOptions (juce::StringArray (args.begin() + 1, args.size() - 1),
                             { { "--quick" }, { "--recorded" }, { "--list-missed" }, { "--reference", true }, { "--only", true } }, options, error))
        return usageError (console, error);
    // Help given as the command never reaches the parser, so it is compared here; options.help
    // covers it after a command. This has to precede the positional check, or a bare --help would
    // be refused for lacking a folder.
    if (command == "--help" || command == "-h" || options.help)
    {
        console.out << usage << help;
        return exitOk;
    }
    if (options.positional.size() != 1)
        return usageError (console, "expected one folder or truth file");

    // A relative path is resolved against the working directory; an absolute one is taken as it
    // is.
    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (options.positional[0]);
    if (command == "make-material")
    {
        if (options.has ("--reference") || options.has ("--list-missed") || options.has ("--only"))
            return usageError (console, "make-material takes --quick and --recorded only");
        return makeMaterial (target, options.has ("--quick"), options.has ("--recorded"), console);
    }
    if (command == "score")
    {
        if (options.has ("--quick") || options.has ("--recorded"))
            return usageError (console, "score takes --reference, --only and --list-missed only");
        double reference = 440.0;
        if (options.has ("--reference"))
        {
            const auto value = cli::parseReference (options.value ("--reference"), error);
            if (! value)
                return usageError (console, error);
            reference = *value;
        }
        return score (target, reference, options.has ("--only") ? options.value ("--only") : juce::String(), options.has ("--list-missed"), console);
    }
    // Reached only with exactly one positional argument, so a mistyped command on its own is told
    // about the missing folder or file instead.
    return usageError (console, "unknown command \"" + command + "\"");
}
} // namespace velmora::lab
