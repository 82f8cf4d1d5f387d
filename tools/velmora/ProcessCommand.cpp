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
    const auto reader = openAudioFile (options.input, error);
    if (reader == nullptr)
        return fail (error);

    const auto formatName = reader->getFormatName();
    const int channels = (int) reader->numChannels;
    const int bits = options.floatOutput ? 32 : (int) reader->bitsPerSample;
    if (options.floatOutput && formatName != juce::WavAudioFormat().getFormatName())
        return fail ("--float is only available for WAV files");

    VelmoraProcessor processor;
    if (options.preset != juce::File() && ! processor.getPresetManager().loadPresetFile (options.preset))
        return fail ("the preset " + options.preset.getFullPathName() + " cannot be read or is not a valid Velmora preset");

    for (const auto& text : options.assignments)
    {
        auto assignment = parseAssignment (processor, text, error);
        if (! assignment)
            return fail (error);
        apply (processor, *assignment);
    }

    if (! prepareForFile (processor, channels, reader->sampleRate, options.blockSize))
        return fail ("the processor refused the file's channel layout");

    AudioFileReplacement output;
    if (! output.open (options.output, *reader, bits, error))
        return fail (error);

    const auto total = reader->lengthInSamples;
    Progress progress (console.err, console.showProgress && total > (juce::int64) (5 * reader->sampleRate), "processing");
    double inputPeak = 0.0, outputPeak = 0.0, maxGainReduction = 0.0;

    const auto measureInput = [&] (const juce::AudioBuffer<float>& block, juce::int64)
    {
        inputPeak = std::max (inputPeak, (double) block.getMagnitude (0, block.getNumSamples()));
        return true;
    };
    const auto measureAndWrite = [&] (const juce::AudioBuffer<float>& block, juce::int64 done)
    {
        outputPeak = std::max (outputPeak, (double) block.getMagnitude (0, block.getNumSamples()));
        maxGainReduction = std::max (maxGainReduction, (double) processor.gainReductionDb.load());
        progress.update (done, total);
        return output.write (block, error);
    };

    error.clear();
    const bool ran = processFileInBlocks (processor, *reader, options.blockSize, measureInput, measureAndWrite);
    const double finalGainReduction = processor.gainReductionDb.load();
    processor.releaseResources();

    if (! ran)
        return fail (error.isNotEmpty() ? error : "cannot read the audio data of " + options.input.getFileName());
    if (! output.commit (error))
        return fail (error);

    console.out << "wrote " << options.output.getFullPathName() << " (" << formatName << ", "
                << channels << " ch, " << reader->sampleRate << " Hz, " << bits << "-bit"
                << (options.floatOutput ? " float" : "") << ")\n"
                << "input peak:            " << dbfsText (inputPeak) << "\n"
                << "output peak:           " << dbfsText (outputPeak) << "\n"
                << "largest gain reduction: " << juce::String (maxGainReduction, 2) << " dB\n"
                << "final gain reduction:   " << juce::String (finalGainReduction, 2) << " dB\n";
    return exitOk;
}
} // namespace velmora::cli
