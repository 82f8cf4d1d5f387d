/*
 * Reads the arguments, opens one audio file and runs it through an offline processor, printing a
 * line for each published tuner tick. runTunerOffline drives the work through three callbacks: one
 * prints readings, one moves the progress bar and one asks whether to carry on. Rows go to
 * console.out and the bar to console.err, so redirected output holds no bar. Argument errors leave
 * through usageError, while trouble with the file or the processor leaves through fileFailure.
 */
#include "AudioFiles.h"
#include "Interruption.h"
#include "Options.h"
#include "Commands.h"
#include "OfflineRun.h"
#include "ParameterArguments.h"
#include "Progress.h"

#include "OfflinePlugin.h"
#include "core/tuner/TunerDisplay.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace velmora::cli
{
namespace
{
const char* const command = "tune";
const char* const tuneUsage = "Usage: velmora tune IN [options]\n";
} // namespace

const char* const tuneHelp =
    "\n"
    "Runs a WAV, AIFF or FLAC file through Velmora with the tuner open and prints every tuner\n"
    "reading: the time in the file, frequency, confidence, and what the tuner panel would show.\n"
    "Readings follow the audio, not the speed of this machine.\n"
    "\n"
    "Options:\n"
    "  --reference HZ   A4 reference, 400 to 480 (default 440)\n"
    "  --csv            print CSV instead of a table (numbers without units; no note: empty)\n"
    "  --help           show this help\n"
    "\n"
    "Exit status: 0 success, 1 a file failed, 2 a usage error, 129/130/143 interrupted.\n";

namespace
{
// One published tick ready for printing: the position in seconds, the raw reading behind the
// numeric columns, and the display state behind the status, note and cents texts.
struct Row
{
    double timeSeconds;
    TunerReading reading;
    TunerDisplay display;
};

std::string formatRow (const Row& row, bool csv)
{
    std::ostringstream s;
    // With fixed, setprecision counts decimals rather than significant digits, so 440 at precision
    // 3 prints as 440.000.
    s << std::fixed;
    const auto status = statusText (row.display).toStdString();
    const auto note = noteText (row.display).toStdString();
    const auto cents = centsText (row.display).toStdString();

    if (csv)
    {
        // Numeric columns hold plain numbers; a reading without a note leaves note and cents empty.
        s << std::setprecision (3) << row.timeSeconds << ',' << std::setprecision (3) << row.reading.frequency << ','
          << std::setprecision (4) << row.reading.confidence << ',' << status << ',';
        // A negative lastNote means there is no note. The single comma then still yields two empty
        // fields, keeping six columns in every row.
        if (row.display.lastNote >= 0)
            s << note << ',' << std::setprecision (1) << row.display.cents;
        else
            s << ',';
        s << '\n';
    }
    else
    {
        // setw holds for one item only and is repeated, while left stays in force, so it comes
        // after the right-aligned numbers.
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
    // These widths (9, 10, 6, 13, 5) and the two-space gaps match those in formatRow; change both
    // together or the columns drift apart.
    s << std::setw (9) << "time (s)" << "  " << std::setw (10) << "freq (Hz)" << "  " << std::setw (6) << "conf"
      << "  " << std::left << std::setw (13) << "status" << std::setw (5) << "note" << "cents" << std::right << '\n';
    return s.str();
}
} // namespace

int runTuneCommand (const juce::StringArray& args, Console& console)
{
    ParsedOptions options;
    juce::String error;
    if (! parseOptions (args, { { "--csv" }, { "--reference", true } },
                        options, error))
        return usageError (console, command, error, tuneUsage);
    // Handled before the positional count is checked, so asking for help needs no input file.
    if (options.help)
    {
        console.out << tuneUsage << tuneHelp;
        return exitOk;
    }

    const bool csv = options.has ("--csv");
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
    // The reference goes to the processor here as a float and again to runTunerOffline as a
    // double; both must come from the same value.
    processor.setParameterFromUi (velmora::Param::reference, (float) reference);

    if (! processor.prepareForFile ((int) reader->numChannels, sampleRate))
        return fail ("the processor refused the file's channel layout");

    int readings = 0;
    // Taken once before the run because the reader's length can shrink while it is read; progress
    // stays measured against the length at opening.
    const auto total = reader->lengthInSamples;
    // The bar appears only for more than five seconds of audio, which at 48000 Hz means over
    // 240000 frames.
    Progress progress (console.err, console.showProgress && total > (juce::int64) (5 * sampleRate), "tuning");

    console.out << header (csv);
    const bool ran = runTunerOffline (processor, *reader, reference,
                                      [&] (const TunerTick& tick)
                                      {
                                          // Ticks that published nothing print no row and do not
                                          // count as readings.
                                          if (tick.published)
                                          {
                                              console.out << formatRow ({ tick.timeMs / 1000.0, tick.reading, tick.display }, csv);
                                              ++readings;
                                          }
                                      },
                                      [&] (juce::int64 framesDone) { progress.update (framesDone, total); },
                                      [] (juce::AudioBuffer<float>&, juce::int64) { return ! interruptRequested(); });

    // Tested before ran, so an interrupted run returns its own exit code and is not reported as
    // unreadable audio.
    if (interruptRequested())
        return interruptExitCode();
    if (! ran)
        return fail ("cannot read the audio data of " + input.getFileName());

    // Only the table gets this remark; CSV output stays at its header line, so a parser meets no
    // stray text.
    if (readings == 0 && ! csv)
        console.out << "(no readings: the tuner needs about 0.35 s of audio for its first one)\n";
    // Rows already printed stay valid for the audio that was read, but a file that shrank during
    // the run still ends in a failure status.
    return reader->cutShortWhileRead() ? fail (cutShortMessage (input, *reader)) : exitOk;
}
} // namespace velmora::cli
