#include "AudioFiles.h"
#include "Commands.h"
#include "OfflineRun.h"
#include "ParameterArguments.h"
#include "Progress.h"

#include "processor/VelmoraProcessor.h"
#include "tuner/TunerDisplay.h"

#include <iomanip>
#include <sstream>

namespace velmora::cli
{
const char* const tuneHelp =
    "Usage: velmora tune IN [options]\n"
    "\n"
    "Runs a WAV, AIFF or FLAC file through Velmora with the tuner open and prints every tuner\n"
    "reading: the time in the file, frequency, confidence, and what the tuner panel would show.\n"
    "Readings follow the audio, not the speed of this machine.\n"
    "\n"
    "Options:\n"
    "  --reference HZ   A4 reference, 400 to 480 (default 440)\n"
    "  --csv            print CSV instead of a table\n"
    "  --help           show this help\n";

namespace
{
constexpr double editorTickMs = 1000.0 / 30.0; // the panel's refresh rate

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
} // namespace

int runTuneCommand (const juce::StringArray& args, Console& console)
{
    bool csv = false;
    juce::String referenceText;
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

    // Drive the analysis ourselves in audio time instead of racing the real-time thread.
    auto& tuner = processor.tunerWorker;
    tuner.stopAndClear();
    tuner.resetAnalysis();
    double audioTimeMs = 0.0;
    tuner.setClock ([&audioTimeMs] { return audioTimeMs; });
    processor.tunerOpen = true;

    TunerDisplay display;
    double nextTickMs = 0.0;
    int readings = 0;
    const auto total = reader->lengthInSamples;
    Progress progress (console.err, console.showProgress && total > (juce::int64) (5 * sampleRate), "tuning");

    console.out << header (csv);
    // Blocks of 512 frames push far fewer than one hop of capture samples, so no reading is missed.
    const bool ran = processFileInBlocks (processor, *reader, blockSize, nullptr, [&] (const juce::AudioBuffer<float>&, juce::int64 framesDone)
    {
        audioTimeMs = 1000.0 * (double) framesDone / sampleRate;
        const bool published = tuner.runAnalysisStep();

        // The panel's own refresh ticks, in audio time.
        while (nextTickMs <= audioTimeMs && ! published)
        {
            updateTunerDisplay (display, tuner.latestReading(), reference, nextTickMs);
            nextTickMs += editorTickMs;
        }

        if (published)
        {
            const auto reading = tuner.latestReading();
            updateTunerDisplay (display, reading, reference, audioTimeMs);
            nextTickMs = audioTimeMs + editorTickMs;
            console.out << formatRow ({ audioTimeMs / 1000.0, reading, display }, csv);
            ++readings;
        }
        progress.update (framesDone, total);
        return true;
    });

    processor.tunerOpen = false;
    processor.releaseResources();
    tuner.setClock (nullptr); // back to the real clock before audioTimeMs goes away

    if (! ran)
        return fail ("cannot read the audio data of " + input.getFileName());

    if (readings == 0 && ! csv)
        console.out << "(no readings: the tuner needs about 0.35 s of audio for its first one)\n";
    return exitOk;
}
} // namespace velmora::cli
