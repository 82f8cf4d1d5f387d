#include "AudioFiles.h"
#include "Commands.h"
#include "OfflineRun.h"
#include "ParameterArguments.h"
#include "Progress.h"

#include "processor/VelmoraProcessor.h"

#include <iomanip>

namespace velmora::cli
{
const char* const processHelp =
    "Usage: velmora process IN OUT [options]\n"
    "\n"
    "Runs a WAV, AIFF or FLAC file (mono or stereo) through Velmora at the file's own sample\n"
    "rate and writes OUT in the same format, channel count and rate.\n"
    "\n"
    "Options:\n"
    "  --set ID=VALUE   set a parameter (repeatable): plain value in its own units, a choice by\n"
    "                   index or text, a switch as on/off/1/0 (see: velmora params)\n"
    "  --preset FILE    load a preset file first (applied before any --set)\n"
    "  --block N        block size in samples (default 512)\n"
    "  --float          write 32-bit floating-point samples (WAV only)\n"
    "  --help           show this help\n";

namespace
{
struct ProcessOptions
{
    juce::File input, output, preset;
    juce::StringArray assignments;
    int blockSize = 512;
    bool floatOutput = false;
};

// Parses the command's arguments; returns an exit code when it should stop.
std::optional<int> parseOptions (const juce::StringArray& args, ProcessOptions& options, Console& console)
{
    juce::StringArray positional;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        const auto needValue = [&] () -> std::optional<juce::String>
        {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };

        if (a == "--help" || a == "-h")
        {
            console.out << processHelp;
            return exitOk;
        }
        if (a == "--float")
        {
            options.floatOutput = true;
            continue;
        }
        if (a == "--set" || a == "--preset" || a == "--block")
        {
            const auto value = needValue();
            if (! value)
            {
                console.err << "velmora process: " << a << " needs a value\n";
                return exitUsage;
            }
            if (a == "--set")
                options.assignments.add (*value);
            else if (a == "--preset")
                options.preset = juce::File::getCurrentWorkingDirectory().getChildFile (*value);
            else
            {
                const int n = value->getIntValue();
                if (! value->containsOnly ("0123456789") || n < 1 || n > 65536)
                {
                    console.err << "velmora process: --block must be a whole number from 1 to 65536\n";
                    return exitUsage;
                }
                options.blockSize = n;
            }
            continue;
        }
        if (a.startsWith ("-") && a.length() > 1)
        {
            console.err << "velmora process: unknown option " << a << " (see: velmora process --help)\n";
            return exitUsage;
        }
        positional.add (a);
    }

    if (positional.size() != 2)
    {
        console.err << "velmora process: expected IN and OUT files (see: velmora process --help)\n";
        return exitUsage;
    }
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    options.input = cwd.getChildFile (positional[0]);
    options.output = cwd.getChildFile (positional[1]);
    return std::nullopt;
}

juce::String dbfsText (double gain)
{
    const double db = gainToDbfs (gain);
    return std::isfinite (db) ? juce::String (db, 2) + " dBFS" : juce::String ("-inf dBFS");
}
} // namespace

int runProcessCommand (const juce::StringArray& args, Console& console)
{
    ProcessOptions options;
    if (auto stop = parseOptions (args, options, console))
        return *stop;

    const auto fail = [&console] (const juce::String& message)
    {
        console.err << "velmora process: " << message << "\n";
        return exitFailure;
    };

    if (options.input == options.output)
        return fail ("IN and OUT are the same file; choose another output");

    juce::String error;
    auto audio = readAudioFile (options.input, error);
    if (audio == nullptr)
        return fail (error);

    const int bits = options.floatOutput ? 32 : audio->bitsPerSample;
    if (options.floatOutput && audio->formatName != juce::WavAudioFormat().getFormatName())
        return fail ("--float is only available for WAV files");

    VelmoraProcessor processor;
    if (options.preset != juce::File() && ! processor.loadPresetFile (options.preset))
        return fail ("the preset " + options.preset.getFullPathName() + " cannot be read or is not a valid Velmora preset");

    for (const auto& text : options.assignments)
    {
        auto assignment = parseAssignment (processor, text, error);
        if (! assignment)
            return fail (error);
        apply (processor, *assignment);
    }

    if (! prepareForFile (processor, audio->samples.getNumChannels(), audio->sampleRate, options.blockSize))
        return fail ("the processor refused the file's channel layout");

    const double inputPeak = audio->samples.getMagnitude (0, audio->samples.getNumSamples());
    const auto total = (juce::int64) audio->samples.getNumSamples();
    Progress progress (console.err, console.showProgress && total > (juce::int64) (5 * audio->sampleRate), "processing");
    double maxGainReduction = 0.0;

    processInBlocks (processor, audio->samples, options.blockSize, [&] (juce::int64 done)
    {
        maxGainReduction = std::max (maxGainReduction, (double) processor.gainReductionDb.load());
        progress.update (done, total);
    });
    const double finalGainReduction = processor.gainReductionDb.load();
    processor.releaseResources();

    const double outputPeak = audio->samples.getMagnitude (0, audio->samples.getNumSamples());
    if (! writeAudioFileAtomically (options.output, *audio, audio->samples, bits, error))
        return fail (error);

    console.out << "wrote " << options.output.getFullPathName() << " (" << audio->formatName << ", "
                << audio->samples.getNumChannels() << " ch, " << audio->sampleRate << " Hz, " << bits << "-bit"
                << (options.floatOutput ? " float" : "") << ")\n"
                << "input peak:            " << dbfsText (inputPeak) << "\n"
                << "output peak:           " << dbfsText (outputPeak) << "\n"
                << "largest gain reduction: " << juce::String (maxGainReduction, 2) << " dB\n"
                << "final gain reduction:   " << juce::String (finalGainReduction, 2) << " dB\n";
    return exitOk;
}
} // namespace velmora::cli
