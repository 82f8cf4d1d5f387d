/*
 * Turns the command line into settings and runs one analysis per input, either directly on the
 * caller's console or as jobs of a batch with a console each. For one take the targets are checked
 * first, then the audio is read and analysed, then plot and preset are written, and the report is
 * printed last. Usage errors are returned before an input is opened, and an interruption is kept
 * apart from a failed file throughout. Making the example take is a separate path that ends before
 * the settings are built.
 */
#include "AudioFiles.h"
#include "Batch.h"
#include "FileChecks.h"
#include "Interruption.h"
#include "Options.h"
#include "Commands.h"
#include "ParameterArguments.h"
#include "Progress.h"
#include "analysis/JsonText.h"
#include "analysis/ReportWriters.h"
#include "analysis/SyntheticTake.h"
#include "analysis/TakeAnalyser.h"
#include "analysis/TuningPlot.h"

#include "core/presets/PresetLibrary.h"
#include "OfflinePlugin.h"

namespace velmora::cli
{
namespace
{
const char* const command = "analyze";
const char* const analyzeUsage =
    "Usage: velmora analyze IN [options]\n"
    "       velmora analyze IN... [--json [--pretty]] [--jobs N] [--reference HZ]\n"
    "       velmora analyze --make-example OUT.wav [--overwrite]\n";
} // namespace

const char* const analyzeHelp =
    "\n"
    "Reports on a DI take (WAV, AIFF or FLAC, mono or stereo) before amp simulation or re-amping:\n"
    "  level     sample peak, inter-sample peak (4x oversampled), clipped passages with their times\n"
    "  noise     the noise floor (quietest 10% of 50 ms windows), the playing level, and mains hum\n"
    "            (50 or 60 Hz) with its measured fundamental, level and harmonics\n"
    "  settings  a gate threshold and a low cut for the take, as --set arguments for velmora process\n"
    "  tuning    every sustained note with its median deviation in cents, a summary per note with\n"
    "            its drift over the take, read by Velmora's own tuner\n"
    "\n"
    "Options:\n"
    "  --png FILE          draw the tuning (cents against time, one mark per note) into a PNG\n"
    "  --json              print the whole report as JSON instead of text: one line per file (JSON\n"
    "                      Lines), also for one file, a file that failed included (with its error)\n"
    "  --pretty            with --json and one file: indented over many lines, for reading\n"
    "  --json-lines        the same as --json\n"
    "  --jobs N            files analysed at once (default: the number of cores)\n"
    "  --save-preset FILE  save the suggested settings (over the defaults) as a .velmora preset\n"
    "  --reference HZ      A4 reference for the tuning, 400 to 480 (default 440)\n"
    "  --overwrite         replace a plot, preset or example file that exists already (without it\n"
    "                      such a file is refused and left as it is)\n"
    "  --make-example OUT  write a synthetic 40 s take whose answers are known (a clipped note, 50 Hz\n"
    "                      hum over a -80 dBFS floor, strings detuned by their own amounts, a slow drift)\n"
    "  --help              show this help\n"
    "\n"
    "With many files, prints one table of the takes (or one JSON line per file); a file that fails\n"
    "is named with its reason and the others go on.\n"
    "Exit status: 0 success, 1 a file failed, 2 a usage error, 129/130/143 interrupted.\n";

namespace
{
// Selects what analyseFile prints. For a table it prints the row alone, as the header belongs to
// the whole batch and comes from analyseMany.
enum class Output
{
    text,      // the report for people
    json,      // the whole report as one JSON document
    jsonLines, // one line of JSON per file
    table      // one row per file
};

// Filled once by runAnalyzeCommand and then passed by const reference to every job of a batch, so
// it must not change while jobs run. A default juce::File in png or preset means that file was not
// asked for.
struct AnalyzeSettings
{
    juce::File png, preset;
    double reference = 440.0;
    Output output = Output::text;
    ExistingFile existing = ExistingFile::keep;
};

// Whether a file can be written there, checked before an analysis that may take minutes.
bool checkTarget (const juce::File& target, const juce::File& input, const char* extension, const char* what,
                  ExistingFile existing, juce::String& error)
{
    // The tests form one chain, so only the first problem is reported: extension, then a clash
    // with the input, then whether the target can be written or exists already.
    if (! target.hasFileExtension (extension))
        error = juce::String ("the ") + what + " must be a " + extension + " file: " + target.getFileName();
    else if (isSameFile (target, input))
        error = juce::String ("IN and the ") + what + " are the same file; choose another";
    else if (checkWritableTarget (target, error) && existing == ExistingFile::keep && target.exists())
        error = cannotWrite (target, "the file exists (give --overwrite to replace it)");
    // The result is read from error alone, so the caller must pass it in empty; text left from an
    // earlier step would count as a refusal.
    return error.isEmpty();
}

// Applies the suggestions to a fresh plugin instance and saves its state, so parameters without a
// suggestion keep the values the plugin starts with.
bool savePreset (const analysis::TakeReport& report, const juce::File& target, juce::String& error)
{
    // The suggestions go through the same parser as velmora process --set.
    OfflinePlugin processor;
    for (const auto& s : report.suggestions)
    {
        // Each suggestion is rebuilt as "id=value" text for the parser. One that does not parse
        // ends the function before anything is written to the target.
        auto assignment = parseAssignment (juce::String (s.id) + "=" + juce::String (s.value), error);
        if (! assignment)
            return false;
        apply (processor, *assignment);
    }
    if (! processor.savePresetFile (target))
    {
        error = "cannot write the preset " + target.getFullPathName();
        return false;
    }
    return true;
}

// One take: its report in the chosen form on console.out, or its failure.
int analyseFile (const AnalyzeSettings& settings, const juce::File& input, Console& console, std::atomic<double>* fraction)
{
    // The report gets its name and path before anything can fail, because the JSON line for a
    // failure is made from the same object.
    analysis::TakeReport report;
    report.fileName = input.getFileName().toStdString();
    report.path = input.getFullPathName().toStdString();

    // Every failure of this take leaves through here. With JSON Lines it also puts a line on
    // console.out, so that a script reading only the output still sees the failed file; the
    // returned value is the exit code.
    const auto fail = [&] (const juce::String& message)
    {
        if (settings.output == Output::jsonLines)
            console.out << analysis::formatFailureJsonLine (report, message.toStdString());
        return fileFailure (console, command, message);
    };

    juce::String error, warning;
    if (settings.png != juce::File() && ! checkTarget (settings.png, input, ".png", "plot", settings.existing, error))
        return fail (error);
    if (settings.preset != juce::File() && ! checkTarget (settings.preset, input, presetFileExtension, "preset", settings.existing, error))
        return fail (error);

    const auto reader = openAudioFile (input, error, &warning);
    if (reader == nullptr)
        return fail (error);
    // A warning does not stop the take: the file did open, so the analysis goes on after it is
    // printed.
    if (warning.isNotEmpty())
        warn (console, command, warning);

    {
        const auto total = reader->lengthInSamples;
        // Progress is shown only for takes longer than five seconds, at 48000 Hz more than 240000
        // samples. The enclosing block ends its life before any report text is printed.
        Progress progress (console.err, console.showProgress && total > (juce::int64) (5 * reader->sampleRate), "analysing");
        const auto onProgress = [&] (juce::int64 done)
        {
            progress.update (done, total);
            // The share done, from 0 to 1, is for a batch; a single file passes null. An empty
            // take has total 0 and must not be divided by.
            if (fraction != nullptr && total > 0)
                *fraction = (double) done / (double) total;
        };
        // A false result can mean a failure or a stop by the user. The interruption is asked about
        // first, so that a stopped take returns its own exit code and is not reported as a broken
        // file.
        if (! analysis::analyseTake (*reader, settings.reference, report, error, onProgress, [] { return interruptRequested(); }))
            return interruptRequested() ? interruptExitCode() : fail (error);
    }
    // A report from a pass that was stopped, or from a file that was cut short while it was read,
    // is no report: nothing is written from it.
    if (interruptRequested())
        return interruptExitCode();
    if (reader->cutShortWhileRead())
        return fail (cutShortMessage (input, *reader));

    // Both files are written before the report is printed, so a failed write gives an error
    // instead of a report claiming success. If the preset fails, a plot already written stays.
    if (settings.png != juce::File() && ! analysis::writeTuningPlot (report, settings.png, settings.existing, error))
        return fail (error);
    if (settings.preset != juce::File() && ! savePreset (report, settings.preset, error))
        return fail (error);

    switch (settings.output)
    {
        case Output::json: console.out << analysis::formatReportJson (report, false); break;
        case Output::jsonLines: console.out << analysis::formatReportJson (report, true); break;
        case Output::table: console.out << analysis::formatTableRow (report); break;
        case Output::text:
            console.out << analysis::formatReportText (report);
            if (settings.png != juce::File())
                console.out << "\nwrote the tuning plot " << settings.png.getFullPathName() << "\n";
            // The blank line that sets these notes off from the report is added here only when no
            // plot line came before it.
            if (settings.preset != juce::File())
                console.out << (settings.png != juce::File() ? "" : "\n") << "wrote the preset " << settings.preset.getFullPathName() << "\n";
            break;
    }
    return exitOk;
}

// Gives each input to analyseFile with a console of its own, so that texts of takes running side
// by side do not mix. The second callback passes the collected text on to the real console and
// notes the failures for the closing summary.
int analyseMany (const AnalyzeSettings& settings, const juce::Array<juce::File>& inputs, int jobs, Console& console)
{
    if (settings.output == Output::table)
        console.out << analysis::formatTableHeader();

    std::vector<juce::String> failures;
    const int failed = runBatch (
        inputs.size(), jobs, [&] (int i, Console& own, std::atomic<double>& fraction) { return analyseFile (settings, inputs[i], own, &fraction); },
        [&] (int i, const JobResult& result)
        {
            // Flushed after each take, so that a program reading through a pipe gets the result as
            // soon as it is printed.
            console.out << result.out << std::flush;
            console.err << result.err;
            // A take stopped by an interruption also returns a code other than exitOk; without the
            // second test it would be listed as a failed file.
            if (result.exitCode != exitOk && ! interruptRequested())
                failures.push_back (failureLine (inputs[i], result, command));
        },
        console, "analysing");

    return finishBatch (console, "analysed", inputs.size(), failed, failures);
}
} // namespace

// Checks the options from the general to the particular, and starts work only when the whole
// combination makes sense. The value returned is the exit status of the command.
int runAnalyzeCommand (const juce::StringArray& args, Console& console)
{
    ParsedOptions options;
    juce::String error;
    if (! parseOptions (args,
                        { { "--png", true }, { "--save-preset", true }, { "--reference", true }, { "--make-example", true },
                          { "--json" }, { "--json-lines" }, { "--jobs", true }, { "--overwrite" }, { "--pretty" } },
                        options, error))
        return usageError (console, command, error, analyzeUsage);
    // Help is answered before the combinations are checked, so it needs no input file. The options
    // must still parse.
    if (options.help)
    {
        console.out << analyzeUsage << analyzeHelp;
        return exitOk;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    if (options.has ("--make-example"))
    {
        const auto existing = options.has ("--overwrite") ? ExistingFile::replace : ExistingFile::keep;
        // Flags count in values too, so the expected size is 1, or 2 with --overwrite. Adding
        // --json to --make-example also makes 2, but without --overwrite only 1 is allowed, and it
        // is refused.
        if (! options.positional.isEmpty() || options.values.size() != (options.has ("--overwrite") ? 2u : 1u))
            return usageError (console, command, "--make-example takes no input file and no other option but --overwrite", analyzeUsage);
        // Relative names are resolved against the working directory; an absolute path is taken as
        // it is.
        const auto example = cwd.getChildFile (options.value ("--make-example"));
        if (! analysis::writeSyntheticTake (analysis::exampleRecipe(), example, error, existing))
            return fileFailure (console, command, error);
        console.out << "wrote " << example.getFullPathName() << "\n";
        return exitOk;
    }

    AnalyzeSettings settings;
    settings.existing = options.has ("--overwrite") ? ExistingFile::replace : ExistingFile::keep;
    if (options.has ("--reference"))
    {
        const auto reference = parseReference (options.value ("--reference"), error);
        if (! reference)
            return usageError (console, command, error, analyzeUsage);
        settings.reference = *reference;
    }
    int jobs = 0;
    // A bad --jobs is refused even for one input, where the count is not used.
    if (! workerCountOption (options, jobs, error))
        return usageError (console, command, error, analyzeUsage);

    juce::Array<juce::File> inputs;
    for (const auto& p : options.positional)
        inputs.add (cwd.getChildFile (p));
    if (inputs.isEmpty())
        return usageError (console, command, "expected one or more input files", analyzeUsage);

    const bool many = inputs.size() > 1;
    // Each option names a single target, which several takes would have to share.
    if (many && (options.has ("--png") || options.has ("--save-preset")))
        return usageError (console, command, "--png and --save-preset take one input file", analyzeUsage);
    // Since --pretty is accepted only together with --json, the choice of output has to test
    // --pretty first, or it would never be reached. With --json-lines alone it is refused.
    if (options.has ("--pretty") && (many || ! options.has ("--json")))
        return usageError (console, command, "--pretty goes with --json and one input file", analyzeUsage);
    // JSON is one line per take whatever the count, so that output redirected into a .jsonl file
    // is JSON Lines; a person reading one report asks for --pretty.
    settings.output = options.has ("--pretty")                                  ? Output::json
                      : options.has ("--json") || options.has ("--json-lines") ? Output::jsonLines
                      : many                                                    ? Output::table
                                                                                : Output::text;

    if (options.has ("--png"))
        settings.png = cwd.getChildFile (options.value ("--png"));
    if (options.has ("--save-preset"))
    {
        settings.preset = cwd.getChildFile (options.value ("--save-preset"));
        const auto name = settings.preset.getFileNameWithoutExtension();
        // The preset is named after its file, and a name that validation would alter counts as
        // invalid. A wrong extension is passed over here, as checkTarget reports it later.
        if (settings.preset.hasFileExtension (presetFileExtension) && validatePresetName (name) != name)
            return fileFailure (console, command, "\"" + name + "\" is not a valid preset name");
    }
    // Asked only when a plot is wanted, since without one both files may be unset. The plot is
    // written first, so a shared target would pit the preset against it.
    if (settings.png != juce::File() && isSameFile (settings.png, settings.preset))
        return fileFailure (console, command, "the plot and the preset are the same file");

    if (many)
        return analyseMany (settings, inputs, jobs, console);
    // A single take writes straight to the caller's console and has no batch to report its
    // fraction to.
    return analyseFile (settings, inputs[0], console, nullptr);
}
} // namespace velmora::cli
