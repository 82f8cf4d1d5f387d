#include "AudioFiles.h"
#include "Commands.h"
#include "OfflineRun.h"
#include "ParameterArguments.h"
#include "Progress.h"
#include "TunerHarness.h"
#include "TunerMaterial.h"

#include "processor/VelmoraProcessor.h"
#include "tuner/TunerDisplay.h"

#include <iomanip>
#include <sstream>

namespace velmora::cli
{
const char* const tuneHelp =
    "Usage: velmora tune IN [options]\n"
    "       velmora tune --truth TRUTH.csv [--reference HZ]\n"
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
    "  --csv            print CSV instead of a table\n"
    "  --help           show this help\n";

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
        s << std::setprecision (3) << row.timeSeconds << ',' << std::setprecision (3) << row.reading.frequency << ','
          << std::setprecision (4) << row.reading.confidence << ',' << status << ',' << note << ',' << cents << '\n';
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
        console.err << "velmora tune: " << error << "\n";
        return exitFailure;
    }
    console.out << "wrote the takes and truth.csv to " << folder.getFullPathName() << "\n";
    return exitOk;
}

int runTruth (const juce::File& truthFile, const juce::String& referenceText, Console& console)
{
    juce::String error;
    double reference = 440.0;
    if (referenceText.isNotEmpty())
    {
        VelmoraProcessor probe;
        auto assignment = parseAssignment (probe, "reference=" + referenceText, error);
        if (! assignment)
        {
            console.err << "velmora tune: " << error << "\n";
            return exitFailure;
        }
        apply (probe, *assignment);
        reference = probe.getRawValue (velmora::Param::reference);
    }

    Progress progress (console.err, console.showProgress, "tuning");
    tunerbench::HarnessResult result;
    if (! tunerbench::runHarness (truthFile, reference, result, error,
                                  [&progress] (int done, int total) { progress.update (done, total); }))
    {
        console.err << "velmora tune: " << error << "\n";
        return exitFailure;
    }
    console.out << tunerbench::formatHarnessTable (result);
    return exitOk;
}
} // namespace

int runTuneCommand (const juce::StringArray& args, Console& console)
{
    bool csv = false, quick = false, recorded = false;
    juce::String referenceText, truthPath, materialPath;
    juce::StringArray positional;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        if (a == "--help" || a == "-h")
        {
            console.out << tuneHelp;
            return exitOk;
        }
        if (a == "--csv")
            csv = true;
        else if (a == "--quick")
            quick = true;
        else if (a == "--recorded")
            recorded = true;
        else if (a == "--truth" || a == "--make-material")
        {
            if (i + 1 >= args.size())
            {
                console.err << "velmora tune: " << a << " needs a value\n";
                return exitUsage;
            }
            (a == "--truth" ? truthPath : materialPath) = args[++i];
        }
        else if (a == "--reference")
        {
            if (i + 1 >= args.size())
            {
                console.err << "velmora tune: --reference needs a value\n";
                return exitUsage;
            }
            referenceText = args[++i];
        }
        else if (a.startsWith ("-") && a.length() > 1)
        {
            console.err << "velmora tune: unknown option " << a << " (see: velmora tune --help)\n";
            return exitUsage;
        }
        else
            positional.add (a);
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    if (materialPath.isNotEmpty() || truthPath.isNotEmpty())
    {
        if (! positional.isEmpty() || (materialPath.isNotEmpty() && truthPath.isNotEmpty()))
        {
            console.err << "velmora tune: --truth and --make-material take no input file and not each other (see: velmora tune --help)\n";
            return exitUsage;
        }
        return materialPath.isNotEmpty() ? makeMaterial (cwd.getChildFile (materialPath), quick, recorded, console)
                                         : runTruth (cwd.getChildFile (truthPath), referenceText, console);
    }

    if (positional.size() != 1)
    {
        console.err << "velmora tune: expected one input file (see: velmora tune --help)\n";
        return exitUsage;
    }

    const auto fail = [&console] (const juce::String& message)
    {
        console.err << "velmora tune: " << message << "\n";
        return exitFailure;
    };

    juce::String error;
    const auto input = juce::File::getCurrentWorkingDirectory().getChildFile (positional[0]);
    const auto reader = openAudioFile (input, error);
    if (reader == nullptr)
        return fail (error);
    const double sampleRate = reader->sampleRate;

    VelmoraProcessor processor;
    if (referenceText.isNotEmpty())
    {
        auto assignment = parseAssignment (processor, "reference=" + referenceText, error);
        if (! assignment)
            return fail (error);
        apply (processor, *assignment);
    }
    const double reference = processor.getRawValue (velmora::Param::reference);

    constexpr int blockSize = 512;
    if (! prepareForFile (processor, (int) reader->numChannels, sampleRate, blockSize))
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
                                      [&] (juce::int64 framesDone) { progress.update (framesDone, total); });

    if (! ran)
        return fail ("cannot read the audio data of " + input.getFileName());

    if (readings == 0 && ! csv)
        console.out << "(no readings: the tuner needs about 0.35 s of audio for its first one)\n";
    return exitOk;
}
} // namespace velmora::cli
