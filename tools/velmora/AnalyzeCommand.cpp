#include "AudioFiles.h"
#include "Commands.h"
#include "ParameterArguments.h"
#include "Progress.h"
#include "analysis/ReportWriters.h"
#include "analysis/SyntheticTake.h"
#include "analysis/TakeAnalyser.h"
#include "analysis/TuningPlot.h"

#include "presets/PresetLibrary.h"
#include "processor/VelmoraProcessor.h"

namespace velmora::cli
{
const char* const analyzeHelp =
    "Usage: velmora analyze IN [options]\n"
    "       velmora analyze --make-example OUT.wav\n"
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
    "  --json              print the whole report as JSON instead of text\n"
    "  --save-preset FILE  save the suggested settings (over the defaults) as a .velmora preset\n"
    "  --reference HZ      A4 reference for the tuning, 400 to 480 (default 440)\n"
    "  --make-example OUT  write a synthetic 40 s take whose answers are known (a clipped note, 50 Hz\n"
    "                      hum over a -80 dBFS floor, strings detuned by their own amounts, a slow drift)\n"
    "  --help              show this help\n";

namespace
{
struct AnalyzeOptions
{
    juce::File input, png, preset, example;
    juce::String referenceText;
    bool json = false;
};

std::optional<int> parseOptions (const juce::StringArray& args, AnalyzeOptions& options, Console& console)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    juce::StringArray positional;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        if (a == "--help" || a == "-h")
        {
            console.out << analyzeHelp;
            return exitOk;
        }
        if (a == "--json")
        {
            options.json = true;
            continue;
        }
        if (a == "--png" || a == "--save-preset" || a == "--reference" || a == "--make-example")
        {
            if (i + 1 >= args.size())
            {
                console.err << "velmora analyze: " << a << " needs a value\n";
                return exitUsage;
            }
            const auto& value = args[++i];
            if (a == "--png")
                options.png = cwd.getChildFile (value);
            else if (a == "--save-preset")
                options.preset = cwd.getChildFile (value);
            else if (a == "--make-example")
                options.example = cwd.getChildFile (value);
            else
                options.referenceText = value;
            continue;
        }
        if (a.startsWith ("-") && a.length() > 1)
        {
            console.err << "velmora analyze: unknown option " << a << " (see: velmora analyze --help)\n";
            return exitUsage;
        }
        positional.add (a);
    }

    if (options.example != juce::File())
    {
        if (positional.size() + args.size() != 2)
        {
            console.err << "velmora analyze: --make-example takes no input file and no other option\n";
            return exitUsage;
        }
        return std::nullopt;
    }
    if (positional.size() != 1)
    {
        console.err << "velmora analyze: expected one input file (see: velmora analyze --help)\n";
        return exitUsage;
    }
    options.input = cwd.getChildFile (positional[0]);
    return std::nullopt;
}

// Whether a file can be written there, checked before an analysis that may take minutes.
bool checkTarget (const juce::File& target, const juce::File& input, const char* extension, const char* what, juce::String& error)
{
    if (! target.hasFileExtension (extension))
        error = juce::String ("the ") + what + " must be a " + extension + " file: " + target.getFileName();
    else if (target == input)
        error = juce::String ("IN and the ") + what + " are the same file; choose another";
    else if (target.isDirectory())
        error = "cannot write " + target.getFullPathName() + ": it is a folder";
    else if (! target.getParentDirectory().isDirectory())
        error = "cannot write " + target.getFullPathName() + ": the folder does not exist";
    return error.isEmpty();
}

bool savePreset (const analysis::TakeReport& report, const juce::File& target, juce::String& error)
{
    // The suggestions go through the same parser as velmora process --set.
    VelmoraProcessor processor;
    for (const auto& s : report.suggestions)
    {
        auto assignment = parseAssignment (processor, juce::String (s.id) + "=" + juce::String (s.value), error);
        if (! assignment)
            return false;
        apply (processor, *assignment);
    }
    if (! processor.getPresetManager().savePresetFile (target))
    {
        error = "cannot write the preset " + target.getFullPathName();
        return false;
    }
    return true;
}
} // namespace

int runAnalyzeCommand (const juce::StringArray& args, Console& console)
{
    AnalyzeOptions options;
    if (auto stop = parseOptions (args, options, console))
        return *stop;

    const auto fail = [&console] (const juce::String& message)
    {
        console.err << "velmora analyze: " << message << "\n";
        return exitFailure;
    };

    juce::String error;
    if (options.example != juce::File())
    {
        if (! analysis::writeSyntheticTake (analysis::exampleRecipe(), options.example, error))
            return fail (error);
        console.out << "wrote " << options.example.getFullPathName() << "\n";
        return exitOk;
    }

    if (options.png != juce::File() && ! checkTarget (options.png, options.input, ".png", "plot", error))
        return fail (error);
    if (options.preset != juce::File())
    {
        if (! checkTarget (options.preset, options.input, presetFileExtension, "preset", error))
            return fail (error);
        const auto name = options.preset.getFileNameWithoutExtension();
        if (validatePresetName (name) != name)
            return fail ("\"" + name + "\" is not a valid preset name");
    }
    if (options.png != juce::File() && options.png == options.preset)
        return fail ("the plot and the preset are the same file");

    double reference = 440.0;
    if (options.referenceText.isNotEmpty())
    {
        VelmoraProcessor probe;
        auto assignment = parseAssignment (probe, "reference=" + options.referenceText, error);
        if (! assignment)
            return fail (error);
        apply (probe, *assignment);
        reference = probe.getRawValue (velmora::Param::reference);
    }

    const auto reader = openAudioFile (options.input, error);
    if (reader == nullptr)
        return fail (error);

    analysis::TakeReport report;
    report.fileName = options.input.getFileName().toStdString();
    {
        const auto total = reader->lengthInSamples;
        Progress progress (console.err, console.showProgress && total > (juce::int64) (5 * reader->sampleRate), "analysing");
        if (! analysis::analyseTake (*reader, reference, report, error, [&] (juce::int64 done) { progress.update (done, total); }))
            return fail (error);
    }

    if (options.png != juce::File() && ! analysis::writeTuningPlot (report, options.png, error))
        return fail (error);
    if (options.preset != juce::File() && ! savePreset (report, options.preset, error))
        return fail (error);

    if (options.json)
    {
        console.out << analysis::formatReportJson (report);
        return exitOk;
    }

    console.out << analysis::formatReportText (report);
    if (options.png != juce::File())
        console.out << "\nwrote the tuning plot " << options.png.getFullPathName() << "\n";
    if (options.preset != juce::File())
        console.out << (options.png != juce::File() ? "" : "\n") << "wrote the preset " << options.preset.getFullPathName() << "\n";
    return exitOk;
}
} // namespace velmora::cli
