#include "AudioFiles.h"
#include "Interruption.h"
#include "Options.h"
#include "Commands.h"
#include "OfflineRun.h"
#include "ParameterArguments.h"
#include "Progress.h"
#include "TunerHarness.h"
#include "TunerMaterial.h"

#include "OfflinePlugin.h"
#include "tuner/TunerDisplay.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace velmora::cli
{
namespace
{
const char* const command = "tune";
const char* const tuneUsage =
    "Usage: velmora tune IN [options]\n"
    "       velmora tune --truth TRUTH.csv [--reference HZ] [--list-missed]\n"
    "       velmora tune --make-material FOLDER [--quick] [--recorded]\n";
} // namespace

const char* const tuneHelp =
    "Usage: velmora tune IN [options]\n"
    "       velmora tune --truth TRUTH.csv [--reference HZ] [--list-missed]\n"
    "       velmora tune --make-material FOLDER [--quick] [--recorded]\n"
    "\n"
    "Runs a WAV, AIFF or FLAC file through Velmora with the tuner open and prints every tuner\n"
    "reading: the time in the file, frequency, confidence, and what the tuner panel would show.\n"
    "Readings follow the audio, not the speed of this machine.\n"
    "\n"
    "With --truth, runs every file a truth file lists (file,condition,start_s,end_s,hz per note,\n"
    "files beside the truth file) and prints the tuner's accuracy per condition: readings\n"
    "within 1 and 3 cents, octave errors, time to show a note, tracking after notes end and\n"
    "string changes. --make-material writes the synthetic test material (plucked guitar and bass\n"
    "notes over silence, mains hum and noise, with note ends and string changes) and its truth.csv;\n"
    "--quick writes the small regression set instead of the full one; --recorded renders sampled\n"
    "guitars and basses (fluidsynth with timgm6mb-soundfont, timidity with freepats) instead.\n"
    "\n"
    "Options:\n"
    "  --reference HZ   A4 reference, 400 to 480 (default 440)\n"
    "  --csv            print CSV instead of a table (numbers without units; no note: empty)\n"
    "  --list-missed    with --truth: also list every note that misses a goal, and how\n"
    "  --help           show this help\n"
    "\n"
    "Exit status: 0 success, 1 a file failed, 2 a usage error, 130/143 interrupted.\n";

namespace
{
struct Row
{
    double timeSeconds;
    TunerReading reading;
    TunerDisplay display;
};

std::string formatRow (const Row& row, bool csv)
{
    std::ostringstream s;
    s << std::fixed;
    const auto status = statusText (row.display).toStdString();
    const auto note = noteText (row.display).toStdString();
    const auto cents = centsText (row.display).toStdString();

    if (csv)
    {
        // Numeric columns hold plain numbers; a reading without a note leaves note and cents empty.
        s << std::setprecision (3) << row.timeSeconds << ',' << std::setprecision (3) << row.reading.frequency << ','
          << std::setprecision (4) << row.reading.confidence << ',' << status << ',';
        if (row.display.lastNote >= 0)
            s << note << ',' << std::setprecision (1) << row.display.cents;
        else
            s << ',';
        s << '\n';
    }
    else
    {
        s << std::setw (9) << std::setprecision (3) << row.timeSeconds << "  " << std::setw (10) << std::setprecision (3)
          << row.reading.frequency << "  " << std::setw (6) << std::setprecision (3) << row.reading.confidence << "  "
          << std::left << std::setw (13) << status << std::setw (5) << note << cents << std::right << '\n';
    }
    return s.str();
}

std::string header (bool csv)
{
    if (csv)
        return "time_s,frequency_hz,confidence,status,note,cents\n";

    std::ostringstream s;
    s << std::setw (9) << "time (s)" << "  " << std::setw (10) << "freq (Hz)" << "  " << std::setw (6) << "conf"
      << "  " << std::left << std::setw (13) << "status" << std::setw (5) << "note" << "cents" << std::right << '\n';
    return s.str();
}
int makeMaterial (const juce::File& folder, bool quick, bool recorded, Console& console)
{
    juce::String error;
    if (! tunerbench::writeMaterial (folder, quick, error, recorded))
    {
        if (interruptRequested())
            return interruptExitCode();
        console.err << "velmora tune: " << error << "\n";
        return exitFailure;
    }
    console.out << "wrote the takes and truth.csv to " << folder.getFullPathName() << "\n";
    return exitOk;
}

int runTruth (const juce::File& truthFile, double reference, bool listMissed, Console& console)
{
    juce::String error;

    Progress progress (console.err, console.showProgress, "tuning");
    tunerbench::HarnessResult result;
    if (! tunerbench::runHarness (truthFile, reference, result, error,
                                  [&progress] (int done, int total) { progress.update (done, total); }))
    {
        if (interruptRequested())
            return interruptExitCode();
        console.err << "velmora tune: " << error << "\n";
        return exitFailure;
    }
    console.out << tunerbench::formatHarnessTable (result);
    if (listMissed)
        console.out << "\nNotes that miss a goal:\n" << tunerbench::formatMissedNotes (result);
    return exitOk;
}
} // namespace

int runTuneCommand (const juce::StringArray& args, Console& console)
{
    ParsedOptions options;
    juce::String error;
    if (! parseOptions (args, { { "--csv" }, { "--quick" }, { "--list-missed" }, { "--recorded" }, { "--truth", true }, { "--make-material", true }, { "--reference", true } },
                        options, error))
        return usageError (console, command, error, tuneUsage);
    if (options.help)
    {
        console.out << tuneHelp;
        return exitOk;
    }

    const bool csv = options.has ("--csv"), quick = options.has ("--quick"), recorded = options.has ("--recorded");
    const auto truthPath = options.value ("--truth"), materialPath = options.value ("--make-material");
    const auto& positional = options.positional;

    double reference = 440.0;
    if (options.has ("--reference"))
    {
        const auto value = parseReference (options.value ("--reference"), error);
        if (! value)
            return usageError (console, command, error, tuneUsage);
        reference = *value;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    if (options.has ("--make-material") || options.has ("--truth"))
    {
        if (! positional.isEmpty() || (options.has ("--make-material") && options.has ("--truth")))
            return usageError (console, command, "--truth and --make-material take no input file and not each other", tuneUsage);
        return options.has ("--make-material") ? makeMaterial (cwd.getChildFile (materialPath), quick, recorded, console)
                                               : runTruth (cwd.getChildFile (truthPath), reference, options.has ("--list-missed"), console);
    }

    if (positional.size() != 1)
        return usageError (console, command, "expected one input file", tuneUsage);

    const auto fail = [&console] (const juce::String& message) { return fileFailure (console, command, message); };

    juce::String warning;
    const auto input = cwd.getChildFile (positional[0]);
    const auto reader = openAudioFile (input, error, &warning);
    if (reader == nullptr)
        return fail (error);
    if (warning.isNotEmpty())
        warn (console, command, warning);
    const double sampleRate = reader->sampleRate;

    OfflinePlugin processor;
    processor.setParameterFromUi (velmora::Param::reference, (float) reference);

    if (! processor.prepareForFile ((int) reader->numChannels, sampleRate))
        return fail ("the processor refused the file's channel layout");

    int readings = 0;
    const auto total = reader->lengthInSamples;
    Progress progress (console.err, console.showProgress && total > (juce::int64) (5 * sampleRate), "tuning");

    console.out << header (csv);
    const bool ran = runTunerOffline (processor, *reader, reference,
                                      [&] (const TunerTick& tick)
                                      {
                                          if (tick.published)
                                          {
                                              console.out << formatRow ({ tick.timeMs / 1000.0, tick.reading, tick.display }, csv);
                                              ++readings;
                                          }
                                      },
                                      [&] (juce::int64 framesDone) { progress.update (framesDone, total); },
                                      [] (juce::AudioBuffer<float>&, juce::int64) { return ! interruptRequested(); });

    if (interruptRequested())
        return interruptExitCode();
    if (! ran)
        return fail ("cannot read the audio data of " + input.getFileName());

    if (readings == 0 && ! csv)
        console.out << "(no readings: the tuner needs about 0.35 s of audio for its first one)\n";
    return exitOk;
}
} // namespace velmora::cli
