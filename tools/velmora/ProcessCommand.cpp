/*
 * Runs audio files through the plug-in, either one IN to one OUT or many inputs to derived names.
 * runProcessCommand checks every setting first, then calls processFile directly or has processMany
 * plan all the outputs and hand the files to runBatch. processFile does the whole work for one
 * file: it refuses what it must before opening an output, streams blocks through its own processor
 * while measuring them, and commits the result only after the last block. An interruption is
 * noticed between blocks and leaves the output uncommitted.
 */
#include "AudioFiles.h"
#include "Batch.h"
#include "Commands.h"
#include "FileChecks.h"
#include "Interruption.h"
#include "OfflineRun.h"
#include "OutputNames.h"
#include "Options.h"
#include "ParameterArguments.h"
#include "Progress.h"

#include "OfflinePlugin.h"

#include <cmath>
#include <set>

namespace velmora::cli
{
namespace
{
// Kept apart from the help text because usage errors print this alone.
const char* const processUsage =
    "Usage: velmora process IN OUT [options]\n"
    "       velmora process IN... --out-dir DIR [--suffix TEXT | --name PATTERN] [--jobs N] [options]\n"
    "       velmora process IN... --suffix TEXT | --name PATTERN [--jobs N] [options]\n";
} // namespace

// Printed straight after processUsage, hence the empty first line. The default block size is
// written here as plain text, so a change to defaultBlockSize needs a change here too.
const char* const processHelp =
    "\n"
    "Runs a WAV, AIFF or FLAC file (mono or stereo) through Velmora at the file's own sample\n"
    "rate and writes OUT in the same format, channel count and rate. With --out-dir, runs every\n"
    "IN and writes each under its own name into DIR; with --suffix or --name, under a new name\n"
    "(into DIR, or beside its input). A file that fails is named with its reason and the others\n"
    "go on.\n"
    "\n"
    "An existing file is never replaced unless --overwrite is given: the file is refused (exit 1)\n"
    "and left as it is. An input cut short (a recording still being written, a file truncated while\n"
    "it is read) is written as far as it was read, with a warning, and counts as failed.\n"
    "\n"
    "Options:\n"
    "  --set ID=VALUE   set a parameter (repeatable): plain value in its own units, a choice by\n"
    "                   index or text, a switch as on/off/1/0 (see: velmora params)\n"
    "  --preset FILE    load a preset file first (applied before any --set)\n"
    "  --block N        block size in samples (default 512)\n"
    "  --float          write 32-bit floating-point samples (WAV only)\n"
    "  --out-dir DIR    write each output into DIR (many inputs at once)\n"
    "  --suffix TEXT    name each output after its input with TEXT added: --suffix -prep writes\n"
    "                   take.wav as take-prep.wav\n"
    "  --name PATTERN   name each output by a pattern of {stem} (the input's name without its\n"
    "                   extension) and {ext}: --name '{stem}-prep.{ext}'\n"
    "  --overwrite      replace outputs that exist already\n"
    "  --jobs N         files processed at once with many inputs (default: the number of cores)\n"
    "  --help           show this help\n"
    "  --               ends the options: what follows are files\n"
    "\n"
    "Exit status: 0 success, 1 a file failed, 2 a usage error, 129/130/143 interrupted.\n";

namespace
{
const char* const command = "process";

// What all files of a run have in common. Batch jobs share one instance by const reference and
// only read it. A default-constructed preset means that none was given, and assignments stay as
// text that processFile parses again for each processor.
struct ProcessSettings
{
    juce::File preset;
    juce::StringArray assignments;
    int blockSize = defaultBlockSize;
    bool floatOutput = false;
    ExistingFile existing = ExistingFile::keep;
};

juce::String dbfsText (double gain)
{
    // A gain whose level is not finite, as silence has, is printed as "-inf dBFS". Levels above
    // zero get an explicit plus sign, so 1.5 reads "+1.50 dBFS".
    const double db = gainToDbfs (gain);
    return std::isfinite (db) ? (db > 0.0 ? "+" : "") + juce::String (db, 2) + " dBFS" : juce::String ("-inf dBFS");
}

juce::String clock (juce::int64 frame, double rate)
{
    // Rounding once, before splitting, lets a carry reach the minutes: 59.999 s becomes 6000
    // hundredths and prints as 0:01:00's short form, "1:00.00". At 44100 Hz, frame 3307500 is 75
    // s, or 7500 hundredths: 1 minute, 15 seconds, 00, printed "1:15.00".
    const auto hundredths = (juce::int64) std::llround ((double) frame / rate * 100.0);
    return juce::String (hundredths / 6000) + ":" + juce::String ((hundredths / 100) % 60).paddedLeft ('0', 2) + "."
           + juce::String (hundredths % 100).paddedLeft ('0', 2);
}

// Whether a file opens as audio: an existing OUT that does is most likely a take that a wildcard
// put in OUT's place.
bool readsAsAudio (const juce::File& file)
{
    juce::String ignored;
    return openAudioFile (file, ignored) != nullptr;
}

// Why an output that exists is not replaced, or empty when it may be.
juce::String whyNotReplaced (const juce::File& output, ExistingFile existing, bool singleOutput)
{
    if (existing == ExistingFile::replace || ! output.existsAsFile())
        return {};
    // With two takes in a folder, "velmora process *.wav" arrives as IN and OUT, and the second
    // take would be the file to overwrite. The hint makes sense only for the two-file form, so
    // batch outputs get the plain message below.
    if (singleOutput && readsAsAudio (output))
        return "OUT " + output.getFullPathName() + " exists and is an audio file; it is not replaced. If a wildcard "
               "matched two takes, use --out-dir DIR or --suffix TEXT for many inputs; give --overwrite to replace it";
    return "the output " + output.getFullPathName() + " exists; it is not replaced (give --overwrite to replace it)";
}

// Integer samples wider than the audio path's 32-bit float cannot come back unchanged.
juce::String whyNotWritable (const juce::AudioFormatReader& reader, const juce::File& input, bool floatOutput)
{
    // A 32-bit float has 24 significant bits: every 24-bit integer sample survives the trip, but a
    // 32-bit sample of 16777217 comes back as 16777216. Floating-point input and --float output
    // pass, since neither promises wide integers back.
    if (reader.usesFloatingPointData || reader.bitsPerSample <= 24 || floatOutput)
        return {};
    // The advice depends on the format because --float is accepted for WAV only.
    const bool wav = reader.getFormatName() == juce::WavAudioFormat().getFormatName();
    return input.getFileName() + " has " + juce::String ((int) reader.bitsPerSample)
           + "-bit integer samples, which Velmora's 32-bit floating-point audio path holds to 24 bits only, so they "
             "cannot be written back at their own depth; "
           + (wav ? "give --float for a 32-bit floating-point WAV, or convert the take to 24-bit first"
                  : "convert the take to 24-bit (or to a 32-bit floating-point WAV) first");
}

// Runs one file; fraction follows its progress.
int processFile (const ProcessSettings& settings, const juce::File& input, const juce::File& output, bool singleOutput,
                 Console& console, const std::function<void (double)>& fraction)
{
    // Gives the exit code back along with the report, so each refusal below is a single return.
    const auto fail = [&console] (const juce::String& message) { return fileFailure (console, command, message); };

    // Tested before the check for an existing output, so this case gets its own message and is
    // refused even with --overwrite.
    if (isSameFile (input, output))
        return fail ("IN and OUT are the same file (" + output.getFullPathName() + "); choose another output");
    if (const auto why = whyNotReplaced (output, settings.existing, singleOutput); why.isNotEmpty())
        return fail (why);

    juce::String error, warning;
    const auto reader = openAudioFile (input, error, &warning);
    if (reader == nullptr)
        return fail (error);
    if (warning.isNotEmpty())
        warn (console, command, warning);

    const auto formatName = reader->getFormatName();
    const int channels = (int) reader->numChannels;
    // The depth the output is written at, also used in the clipping warning and the report.
    const int bits = settings.floatOutput ? 32 : (int) reader->bitsPerSample;
    if (settings.floatOutput && formatName != juce::WavAudioFormat().getFormatName())
        return fail ("--float is only available for WAV files");
    if (const auto why = whyNotWritable (*reader, input, settings.floatOutput); why.isNotEmpty())
        return fail (why);

    // Each file gets a new processor, so no state carries over from the file before and parallel
    // jobs never share one.
    OfflinePlugin processor;
    if (settings.preset != juce::File() && ! processor.loadPresetFile (settings.preset))
        return fail ("the preset " + settings.preset.getFullPathName() + " cannot be read or is not a valid Velmora preset");
    // The preset is already loaded at this point, so --set values win over it, and for an ID given
    // twice the later one wins. runProcessCommand has parsed these same texts successfully, so the
    // condition here only unwraps the result.
    for (const auto& text : settings.assignments)
        if (auto assignment = parseAssignment (text, error))
            apply (processor, *assignment);

    if (! processor.prepareForFile (channels, reader->sampleRate))
        return fail ("the processor refused the file's channel layout");

    // Opened after all the refusals above, so a file turned down by them creates nothing on disk.
    // Any return before commit drops the temporary file together with this object.
    AudioFileReplacement out;
    if (! out.open (output, *reader, bits, settings.existing, error))
        return fail (error);

    const auto total = reader->lengthInSamples;
    double inputPeak = 0.0, outputPeak = 0.0, maxGainReduction = 0.0;
    // position is the frame index at which the current block starts. firstNonFinite means
    // something only once nonFinite is above zero.
    juce::int64 nonFinite = 0, firstNonFinite = -1, position = 0;
    int firstNonFiniteChannel = 0;

    // Sees the input before the processor changes it, and only reads it.
    const auto measureInput = [&] (juce::AudioBuffer<float>& block, juce::int64 done)
    {
        for (int c = 0; c < block.getNumChannels(); ++c)
        {
            const float* data = block.getReadPointer (c);
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                if (! std::isfinite (data[i]))
                {
                    // Channels are scanned one after the other, so a later channel can hold the
                    // earlier sample. If channel 0 has its first bad sample at offset 100 of a
                    // block and channel 1 at offset 40, the second replaces the first. Later
                    // blocks cannot win, as their frames all lie further on.
                    if (nonFinite++ == 0 || position + i < firstNonFinite)
                    {
                        firstNonFinite = position + i;
                        firstNonFiniteChannel = c;
                    }
                    // Kept out of the peak, which one infinity would otherwise fix at infinity for
                    // the whole file.
                    continue;
                }
                inputPeak = std::max (inputPeak, (double) std::abs (data[i]));
            }
        }
        // Moved only after the scan, because done is already the frame just past this block.
        position = done;
        // Returning false ends processFileInBlocks, so an interruption takes effect within one
        // block.
        return ! interruptRequested();
    };
    const auto measureAndWrite = [&] (const juce::AudioBuffer<float>& block, juce::int64 done)
    {
        outputPeak = std::max (outputPeak, (double) block.getMagnitude (0, block.getNumSamples()));
        // Read once per block after the block has run, so the reported maximum is the largest of
        // these readings and can vary with --block.
        maxGainReduction = std::max (maxGainReduction, (double) processor.getGainReductionDb());
        // The callback may be empty, and a file of length zero must not be divided by.
        if (fraction && total > 0)
            fraction ((double) done / (double) total);
        // A failed write leaves its reason in error, which is how the code after the run tells it
        // from a failed read.
        return out.write (block, error) && ! interruptRequested();
    };

    // error must start empty, since its text decides below which message a stopped run gets.
    error.clear();
    const bool ran = processFileInBlocks (processor, *reader, settings.blockSize, measureInput, measureAndWrite);
    // Taken before release, while the processor still holds its state from the last block.
    const double finalGainReduction = processor.getGainReductionDb();
    processor.release();

    // Must come before the test of ran: an interrupted callback also makes the run return false,
    // and would be reported as unreadable audio. An interruption after the last block is caught
    // here too, before anything is committed.
    if (interruptRequested())
        return interruptExitCode(); // the temporary file goes with out
    if (! ran)
        return fail (error.isNotEmpty() ? error : "cannot read the audio data of " + input.getFileName());
    // The point at which the output takes its place. The warnings and the report below come after
    // it, so "wrote" is printed only for a file that is there.
    if (! out.commit (error))
        return fail (error);
    // A take found shorter while it was read: what was read is written, and the take counts as failed.
    const bool cutShort = reader->cutShortWhileRead();

    const auto name = input.getFileName();
    if (nonFinite > 0)
        warn (console, command, name + " holds " + juce::String (nonFinite)
                                    + " samples that are not numbers (NaN or infinity), the first at "
                                    + clock (firstNonFinite, reader->sampleRate) + " on channel "
                                    + juce::String (firstNonFiniteChannel + 1) + "; Velmora takes them as silence");
    // The total is counted in samples, not frames: 48000 stereo frames make 96000.
    if (out.clippedSamples() > 0)
        warn (console, command, name + ": " + juce::String (out.clippedSamples()) + " of " + juce::String (total * channels)
                                    + " samples were beyond full scale (peak " + dbfsText (out.largestClippedValue())
                                    + ") and are clipped in the " + juce::String (bits)
                                    + "-bit output; lower the output level or write --float");

    console.out << "wrote " << output.getFullPathName() << " (" << formatName << ", " << channels << " ch, "
                << reader->sampleRate << " Hz, " << bits << "-bit" << (settings.floatOutput ? " float" : "") << ")\n"
                << "input peak:            " << dbfsText (inputPeak) << "\n"
                << "output peak:           " << dbfsText (outputPeak) << "\n"
                << "largest gain reduction: " << juce::String (maxGainReduction, 2) << " dB\n"
                << "final gain reduction:   " << juce::String (finalGainReduction, 2) << " dB\n";
    // A file cut short keeps its committed output and its report, but still ends with a failure
    // code so that scripts notice.
    return cutShort ? fail (cutShortMessage (input, *reader)) : exitOk;
}

// Removes what killed runs left in the folders about to be written, and says so.
void removeLeftovers (const juce::Array<juce::File>& outputs, Console& console)
{
    std::set<juce::String> folders;
    for (const auto& output : outputs)
    {
        const auto folder = output.getParentDirectory();
        // insert reports false for a folder already seen, so a batch of many files into one folder
        // scans it once. Both callers do this before the run opens any temporary file of its own.
        if (! folders.insert (folder.getFullPathName()).second)
            continue;
        const auto removed = removeLeftoverTemporaryFiles (folder);
        if (! removed.isEmpty())
            console.err << "velmora " << command << ": removed " << removed.size() << " temporary file"
                        << (removed.size() == 1 ? "" : "s") << " that an interrupted run left in " << folder.getFullPathName()
                        << ": " << removed.joinIntoString (", ") << "\n";
    }
}

// Where a batch writes and under which names; outputNameFor fills in the pattern for each input.
struct BatchTargets
{
    juce::File outDir;     // or none: each output beside its input
    juce::String pattern;  // "{stem}.{ext}" when outputs keep their inputs' names
};

// Plans first and processes afterwards: every output name is worked out and checked before any
// file is run, so a naming mistake in the last input stops the batch before the first take is
// touched. outputs and inputs run in parallel, with index i in one belonging to index i in the
// other.
int processMany (const ProcessSettings& settings, const juce::Array<juce::File>& inputs, const BatchTargets& targets, int jobs,
                 Console& console)
{
    const bool inOutDir = targets.outDir != juce::File();
    // The folder is not created, so a mistyped name gives an error instead of a new folder full of
    // takes.
    if (inOutDir && ! targets.outDir.isDirectory())
        return fileFailure (console, command, "the output folder " + targets.outDir.getFullPathName()
                                                  + (targets.outDir.exists() ? " is a file, not a folder" : " does not exist"));

    juce::Array<juce::File> outputs;
    OutputClashes clashes;
    for (const auto& in : inputs)
    {
        juce::String error;
        const auto name = outputNameFor (in, targets.pattern, error);
        if (name.isEmpty())
            return usageError (console, command, error, processUsage);
        // An output that is its own input passes the checks below, which skip the input itself;
        // processFile then refuses that file alone and the others go on. The same input listed
        // twice gives the same output twice and is stopped as a clash.
        const auto output = (inOutDir ? targets.outDir : in.getParentDirectory()).getChildFile (name);
        // Two outputs on one file would leave only the second, both reported as written.
        if (const auto earlier = clashes.add (output))
            return usageError (console, command, "two outputs would be one file: " + earlier->getFullPathName() + " and "
                                                     + output.getFullPathName() + " (from " + in.getFullPathName() + ")",
                               processUsage);
        // An output that is another input of the run would replace a take before it is read.
        if (output.exists())
            for (const auto& other : inputs)
                if (other != in && isSameFile (other, output))
                    return usageError (console, command, "the output for " + in.getFullPathName() + " is the input "
                                                             + other.getFullPathName(), processUsage);
        outputs.add (output);
    }
    removeLeftovers (outputs, console);

    std::vector<juce::String> failures;
    // Each job writes to its own console, and its text is printed in one piece with its result, so
    // messages of parallel files do not mix. The second callback uses console and failures without
    // a lock and so relies on its calls not overlapping. Neither array may change during the run,
    // because the jobs hold references into them.
    const int failed = runBatch (
        inputs.size(), jobs,
        [&] (int i, Console& own, std::atomic<double>& fraction)
        {
            return processFile (settings, inputs.getReference (i), outputs.getReference (i), false, own,
                                [&fraction] (double f) { fraction = f; });
        },
        [&] (int i, const JobResult& result)
        {
            console.out << result.out;
            console.err << result.err;
            // After an interruption, unfinished files are not listed as failures, since it was the
            // run that stopped and not the files that were bad.
            if (result.exitCode != exitOk && ! interruptRequested())
                failures.push_back (failureLine (inputs.getReference (i), result, command));
        },
        console, "processing");

    return finishBatch (console, "processed", inputs.size(), failed, failures,
                        inOutDir ? " into " + targets.outDir.getFullPathName() : juce::String());
}
} // namespace

// Goes from cheap checks to real work: option syntax, option values, parameter settings, the
// preset, and only then the files. A mistake in an earlier step returns before any take is opened
// or any leftover removed.
int runProcessCommand (const juce::StringArray& args, Console& console)
{
    ParsedOptions options;
    juce::String error;
    // The flags after each name are takesValue and repeatable, both false when left out. Only
    // --set may be repeated.
    if (! parseOptions (args,
                        { { "--set", true, true }, { "--preset", true }, { "--block", true }, { "--float" }, { "--out-dir", true },
                          { "--suffix", true }, { "--name", true }, { "--overwrite" }, { "--jobs", true } },
                        options, error))
        return usageError (console, command, error, processUsage);
    if (options.help)
    {
        console.out << processUsage << processHelp;
        return exitOk;
    }

    // getChildFile resolves relative paths against this folder and keeps absolute ones as they
    // are.
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    ProcessSettings settings;
    settings.floatOutput = options.has ("--float");
    settings.existing = options.has ("--overwrite") ? ExistingFile::replace : ExistingFile::keep;
    settings.assignments = options.all ("--set");
    if (options.has ("--preset"))
        settings.preset = cwd.getChildFile (options.value ("--preset"));
    if (options.has ("--block"))
    {
        const auto value = options.value ("--block");
        settings.blockSize = value.getIntValue();
        // getIntValue reads leading digits and ignores the rest, so "512k" would pass as 512
        // without the test for digits. containsOnly is true for an empty string, which therefore
        // needs its own test.
        if (value.isEmpty() || ! value.containsOnly ("0123456789") || settings.blockSize < 1 || settings.blockSize > 65536)
            return usageError (console, command, "--block must be a whole number from 1 to 65536", processUsage);
    }
    int jobs = 0;
    if (! workerCountOption (options, jobs, error))
        return usageError (console, command, error, processUsage);

    BatchTargets targets;
    // Keeps the input's own name, which is what --out-dir gives when used alone.
    targets.pattern = "{stem}.{ext}";
    if (options.has ("--out-dir"))
    {
        // An empty name would be the current folder: almost always a variable that was not set.
        if (options.value ("--out-dir").trim().isEmpty())
            return usageError (console, command, "--out-dir needs a folder name (it was empty)", processUsage);
        targets.outDir = cwd.getChildFile (options.value ("--out-dir"));
    }
    // Both set the same pattern, so one would silently replace the other.
    if (options.has ("--suffix") && options.has ("--name"))
        return usageError (console, command, "choose --suffix or --name", processUsage);
    if (options.has ("--suffix"))
    {
        if (options.value ("--suffix").isEmpty())
            return usageError (console, command, "--suffix needs some text (an empty one names the input itself)", processUsage);
        // "-prep" makes the pattern "{stem}-prep.{ext}", which turns take.wav into take-prep.wav.
        targets.pattern = "{stem}" + options.value ("--suffix") + ".{ext}";
    }
    if (options.has ("--name"))
        targets.pattern = options.value ("--name");
    // Any of the three turns every positional argument into an input, so with --suffix the second
    // of two files is a take to process and not OUT.
    const bool many = options.has ("--out-dir") || options.has ("--suffix") || options.has ("--name");

    // The settings are checked once, before any file: a bad one is a usage error.
    for (const auto& text : settings.assignments)
        if (! parseAssignment (text, error))
            return usageError (console, command, error, processUsage);
    // Read here only to check it; each processFile loads it again into its own processor. A bad
    // preset counts as a file failure, not as a usage error like a bad --set.
    if (settings.preset != juce::File() && ! readPresetValues (settings.preset))
        return fileFailure (console, command, "the preset " + settings.preset.getFullPathName()
                                                  + " cannot be read or is not a valid Velmora preset");

    juce::Array<juce::File> files;
    // Order matters: in the two-file form the first is IN and the second OUT.
    for (const auto& p : options.positional)
        files.add (cwd.getChildFile (p));

    if (many)
    {
        if (files.isEmpty())
            return usageError (console, command, "expected one or more IN files with --out-dir, --suffix or --name", processUsage);
        return processMany (settings, files, targets, jobs, console);
    }
    if (files.size() != 2)
        return usageError (console, command, "expected IN and OUT files (or IN... --out-dir DIR)", processUsage);

    removeLeftovers ({ files[1] }, console);
    Progress progress (console.err, console.showProgress, "processing");
    // Progress counts in thousandths, so a fraction of 0.25 is shown as 250 of 1000. The true
    // marks the two-file form, which turns on the wildcard hint for an OUT that already exists.
    const int code = processFile (settings, files[0], files[1], true, console,
                                  [&progress] (double f) { progress.update ((std::int64_t) (1000 * f), 1000); });
    return code;
}
} // namespace velmora::cli
