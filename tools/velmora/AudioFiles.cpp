/*
 * Opens WAV, AIFF and FLAC takes for reading in blocks, and replaces a target file with new audio
 * by way of a temporary one. For reading, openAudioFile sends WAV files through openWav and the
 * rest through the framework's format manager, cuts the length down to the frames present, and
 * hands TakeReader a callback that measures the file again. For writing, the calls go open, write
 * for each block, then commit, which closes the writer, decodes the temporary file and only then
 * puts it in the target's place. Both sides share the one format manager from audioFormats.
 */
#include "AudioFiles.h"

#include "AiffHeader.h"
#include "FlacFrames.h"
#include "FileChecks.h"
#include "WavHeader.h"

#include "core/compat/JuceCompat.h"

#include <cmath>

namespace velmora::cli
{
namespace
{
constexpr int readBackBlockSize = 65536;

juce::StringArray extensionsOf (const juce::String& formatName)
{
    for (int i = 0; i < audioFormats().getNumKnownFormats(); ++i)
        if (audioFormats().getKnownFormat (i)->getFormatName() == formatName)
            return audioFormats().getKnownFormat (i)->getFileExtensions();
    return {};
}

// Whether the file holds the expected frames and every one of them decodes, read in blocks.
bool readsBackComplete (juce::AudioFormat& format, const juce::File& file, int numChannels, juce::int64 numFrames)
{
    // Through the format itself: the temporary file's name has no audio extension.
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return false;

    // The reader takes over the stream; passing true makes the format delete it when no reader can
    // be made, so the released pointer does not leak.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (stream.release(), true));
    if (reader == nullptr || (int) reader->numChannels != numChannels || reader->lengthInSamples != numFrames)
        return false;

    juce::AudioBuffer<float> block (numChannels, readBackBlockSize);
    // With 100000 frames the blocks are 65536 and 34464 long. With 0 frames the loop does not run,
    // and the header check above decides alone.
    for (juce::int64 start = 0; start < numFrames; start += readBackBlockSize)
    {
        const auto n = (int) std::min<juce::int64> (readBackBlockSize, numFrames - start);
        if (! reader->read (&block, 0, n, start, true, true))
            return false;
    }
    return true;
}

// An empty result means the count is accepted; callers store it straight into error, which also
// clears an older message.
juce::String channelsProblem (const juce::File& file, juce::int64 channels)
{
    if (channels >= 1 && channels <= 2)
        return {};
    return file.getFileName() + " has " + juce::String (channels) + " channels; only mono and stereo are supported";
}

// The framework's reader for a WAV file, after checking what its header says against the file.
std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file, const WavHeader& header, juce::String& error,
                                                  juce::String* warning)
{
    const auto name = file.getFileName();
    // The first check that fails gives the message, so the encoding is judged only once both
    // chunks are known to exist, and the channel count only for an accepted encoding.
    if (! header.hasFormat)
        error = name + " is a WAV file without a format chunk";
    else if (! header.hasData)
        error = name + " is a WAV file without audio (it has no data chunk)";
    else if (header.formatTag != 1 && header.formatTag != 3 && header.formatTag != 0xFFFE)
        error = name + " is a WAV file with " + wavEncodingName (header.formatTag)
                + " samples; only PCM (integer) and floating-point WAV files are supported";
    else
        error = channelsProblem (file, header.channels);
    if (error.isNotEmpty())
        return nullptr;

    // release() turns the rebuilt reader into a raw pointer, so that both branches have the same
    // type; the unique_ptr takes ownership either way.
    std::unique_ptr<juce::AudioFormatReader> reader (header.needsRebuiltHeader() ? createRebuiltWavReader (file, header).release()
                                                                                 : audioFormats().createReaderFor (file));
    if (reader == nullptr)
    {
        error = name + " is a WAV file whose format cannot be read (" + juce::String (header.channels) + " ch, block of "
                + juce::String (header.blockAlign) + " bytes)";
        return nullptr;
    }

    // Set only after a reader exists, because the text quotes the length that reader will really
    // deliver.
    if (header.sizeDisagrees() && warning != nullptr)
    {
        const auto declared = header.declaredBytes == 0xFFFFFFFF ? juce::String ("0xFFFFFFFF (never filled in)")
                                                                 : juce::String (header.declaredBytes);
        *warning = "the header of " + name + " and the file disagree: its data size is " + declared + " bytes, the file holds "
                   + juce::String (header.bytesInFile) + "; reading the " + juce::String (reader->lengthInSamples)
                   + " frames that are there";
    }
    return reader;
}
} // namespace

// Goes by the first letter alone, so "FLAC file" gets "a".
juce::String withArticle (const juce::String& formatName)
{
    return (juce::String ("AEIOaeio").containsChar (formatName[0]) ? "an " : "a ") + formatName;
}

juce::AudioFormatManager& audioFormats()
{
    // Registered once, also when several files are opened at once on worker threads.
    static juce::AudioFormatManager manager;
    // The manager starts out empty, and this second static fills it. Other threads wait while a
    // static is being initialised, so none sees a half-filled list. The manager owns the formats
    // and lives until the program exits, which is why AudioFileReplacement can keep a plain
    // pointer to one.
    static const bool registered = []
    {
        manager.registerFormat (new juce::WavAudioFormat(), true);
        manager.registerFormat (new juce::AiffAudioFormat(), false);
       #if JUCE_USE_FLAC
        manager.registerFormat (new juce::FlacAudioFormat(), false);
       #endif
        return true;
    }();
    juce::ignoreUnused (registered);
    return manager;
}

juce::String cutShortMessage (const juce::File& file, const TakeReader& reader)
{
    // Frames over rate, to two decimals: 441000 frames at 44100 Hz give "10.00 s". The division
    // relies on openAudioFile having refused rates of zero or less.
    const auto time = [&reader] (juce::int64 frames) { return juce::String ((double) frames / reader.sampleRate, 2) + " s"; };
    return file.getFileName() + " was cut short while it was read (still being written, or truncated): its header gave "
           + time (reader.promisedFrames()) + ", the file held " + time (reader.lengthInSamples) + "; only the "
           + juce::String (reader.lengthInSamples) + " frames that were read are used";
}

std::unique_ptr<TakeReader> openAudioFile (const juce::File& file, juce::String& error, juce::String* warning)
{
    const auto path = file.getFullPathName();
    if (! file.exists())
    {
        error = "cannot read " + path + ": no such file";
        return nullptr;
    }
    // Comes before the first attempt to open the path, since opening something like a named pipe
    // can wait for a writer on the other end.
    if (const auto why = whyNotARegularFile (file); why.isNotEmpty())
    {
        error = "cannot read " + path + ": it is " + why + ", not an audio file";
        return nullptr;
    }
    // This stream is dropped at once. It only separates a file that cannot be opened from one in
    // an unknown format; without it both would end in a null reader and the same message.
    if (file.createInputStream() == nullptr)
    {
        error = "cannot read " + path + ": the file cannot be opened (no permission?)";
        return nullptr;
    }

    std::unique_ptr<juce::AudioFormatReader> reader;
    // Measures how many frames the file holds at the moment it is called, so TakeReader can ask
    // again after opening. It stays empty where no branch below sets it.
    std::function<std::optional<juce::int64>()> framesInFile;
    if (const auto header = readWavHeader (file); header.isWave)
    {
        reader = openWav (file, header, error, warning);
        // The check keeps the division from dividing by zero. The captures are copies because the
        // callback outlives this function. With audio from byte 44 and 4-byte frames, a file of
        // 176444 bytes holds 44100 frames; an incomplete last frame is dropped, and a file now
        // shorter than its header counts as 0.
        if (header.blockAlign > 0)
            framesInFile = [file, start = header.dataStart, align = (juce::int64) header.blockAlign]
            { return std::optional<juce::int64> (std::max<juce::int64> (0, file.getSize() - start) / align); };
    }
    else
    {
        reader.reset (audioFormats().createReaderFor (file));
        if (reader == nullptr)
            error = file.getFileName() + " is not a WAV, AIFF or FLAC audio file";
        else
            error = channelsProblem (file, (juce::int64) reader->numChannels);

        // An AIFF cut short: read the frames that are there, never pad.
        if (const auto frames = aiffFramesInFile (file); reader != nullptr && frames && *frames < reader->lengthInSamples)
        {
            // The message has to be built before lengthInSamples is overwritten below, as it
            // quotes the header's figure.
            if (warning != nullptr)
                *warning = "the header of " + file.getFileName() + " and the file disagree: it gives "
                           + juce::String (reader->lengthInSamples) + " frames, the file holds " + juce::String (*frames)
                           + "; reading the " + juce::String (*frames) + " frames that are there";
            reader->lengthInSamples = *frames;
        }
        // The reader's own format name decides here, not the file extension. The callback is set
        // for a complete file too, because it may still shrink while it is read.
        if (reader != nullptr && reader->getFormatName() == juce::AiffAudioFormat().getFormatName())
            framesInFile = [file] { return aiffFramesInFile (file); };

       #if JUCE_USE_FLAC
        // A FLAC cut short keeps the total of its STREAMINFO: read the frames that decode.
        if (reader != nullptr && reader->getFormatName() == juce::FlacAudioFormat().getFormatName())
        {
            if (const auto frames = flacFramesInFile (file); frames && *frames < reader->lengthInSamples)
            {
                if (warning != nullptr)
                    *warning = "the header of " + file.getFileName() + " and the file disagree: it gives "
                               + juce::String (reader->lengthInSamples) + " frames, the file holds " + juce::String (*frames)
                               + "; reading the " + juce::String (*frames) + " frames that are there";
                reader->lengthInSamples = *frames;
            }
            framesInFile = [file] { return flacFramesInFile (file); };
        }
       #endif
    }
    // Both conditions are needed: a file with too many channels has a working reader and an error
    // at the same time.
    if (reader == nullptr || error.isNotEmpty())
        return nullptr;

    if (reader->sampleRate <= 0.0 || reader->lengthInSamples < 0)
    {
        error = file.getFileName() + " has an unsupported sample rate or length";
        return nullptr;
    }
    return std::make_unique<TakeReader> (std::move (reader), std::move (framesInFile));
}

AudioFileReplacement::AudioFileReplacement() = default;

AudioFileReplacement::~AudioFileReplacement()
{
    writer.reset(); // closes the temporary file before it is deleted
}

// Takes the layout from the source, while the bit depth is chosen separately by the caller.
bool AudioFileReplacement::open (const juce::File& targetFile, const juce::AudioFormatReader& source, int bitsPerSample,
                                 ExistingFile existing, juce::String& error)
{
    return open (targetFile, source.getFormatName(), source.sampleRate, (int) source.numChannels, source.metadataValues,
                 bitsPerSample, error, existing);
}

// The checks on format and bit depth come before the temporary file is opened, so a refused
// request creates nothing. The frame and clipping counts are not reset here, so one object serves
// one output file.
bool AudioFileReplacement::open (const juce::File& targetFile, const juce::String& formatName, double sampleRate, int channels,
                                 const juce::StringPairArray& metadata, int bitsPerSample, juce::String& error,
                                 ExistingFile existing)
{
    target = targetFile;
    format = audioFormats().findFormatForFileExtension (target.getFileExtension());
    // The extension picks the format and its name must match the one asked for: "take.wav" is
    // refused for "AIFF file".
    if (format == nullptr || format->getFormatName() != formatName)
    {
        error = "the output must be " + withArticle (formatName) + " like the input (" + extensionsOf (formatName).joinIntoString (", ") + ")";
        return false;
    }
    if (! format->getPossibleBitDepths().contains (bitsPerSample))
    {
        error = formatName + " cannot be written with " + juce::String (bitsPerSample) + "-bit samples";
        return false;
    }

    if (file.open (target, existing, error) == nullptr)
        return false;

    numChannels = channels;
    bits = bitsPerSample;
    // The stream passes to the writer, so destroying the writer is what finishes and closes the
    // temporary file.
    writer = compat::createAudioWriter (*format, file.releaseStream(), sampleRate, numChannels, bitsPerSample, metadata);
    if (writer == nullptr)
    {
        error = "cannot create " + withArticle (formatName) + " writer for this layout";
        return false;
    }
    return true;
}

bool AudioFileReplacement::writeIntegers (const juce::AudioBuffer<float>& block)
{
    // The reader gives an integer sample q as q / 2^(bits-1); the inverse, rounded, gives q back.
    // The writer takes integers left-justified in 32 bits.
    const int n = block.getNumSamples();
    // For 16 bits the scale is 32768, the range -32768 to 32767 and the shift 16, so 0.5 becomes
    // 16384 and is handed over as 0x40000000.
    const double scale = std::ldexp (1.0, bits - 1);
    const double highest = scale - 1.0, lowest = -scale;
    const int shift = 32 - bits;
    scratch.resize ((size_t) (numChannels * n));

    // The extra null entry ends the channel list, as the framework's writer expects.
    std::vector<const int*> channels ((size_t) numChannels + 1, nullptr);
    for (int c = 0; c < numChannels; ++c)
    {
        // A block with fewer channels than the file repeats its last one, so a mono block fills
        // both sides of a stereo file.
        const float* in = block.getReadPointer (std::min (c, block.getNumChannels() - 1));
        int* out = scratch.data() + (size_t) c * (size_t) n;
        for (int i = 0; i < n; ++i)
        {
            // NaN and infinities become silence and are not counted as clipped; converting them to
            // an integer further down would be undefined.
            const double v = std::isfinite (in[i]) ? (double) in[i] : 0.0;
            double q = std::round (v * scale);
            // Tested after rounding, so at 16 bits 0.99999 (32767.67, rounded to 32768) counts as
            // clipped, while -1.0 fits exactly.
            if (q > highest || q < lowest)
            {
                ++clipped;
                largestClipped = std::max (largestClipped, std::abs (v));
                q = std::clamp (q, lowest, highest);
            }
            // Shifted as unsigned, because left-shifting a negative int is undefined before C++20.
            // At 16 bits, -1 becomes 0xFFFF0000.
            out[i] = (int) ((juce::uint32) (juce::int32) q << shift);
        }
        channels[(size_t) c] = out;
    }
    return writer->write (channels.data(), n);
}

bool AudioFileReplacement::write (const juce::AudioBuffer<float>& block, juce::String& error)
{
    // A floating-point writer gets the samples as they are, so nothing is clipped or counted on
    // that path.
    const bool ok = writer != nullptr
                    && (writer->isFloatingPoint() ? writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples())
                                                  : writeIntegers (block));
    if (! ok)
    {
        error = cannotWrite (target, file.writeFailure().isNotEmpty() ? file.writeFailure() : juce::String ("writing failed"));
        return false;
    }
    // Counted only after a successful write; commit demands exactly this many frames when it reads
    // the file back.
    framesWritten += block.getNumSamples();
    return true;
}

bool AudioFileReplacement::commit (juce::String& error)
{
    // The writer is missing when open failed or commit has already run, so a second commit fails
    // here.
    if (writer == nullptr)
    {
        error = cannotWrite (target, "writing failed");
        return false;
    }
    writer.reset(); // completes the header and syncs the file
    // Asked only after the writer is gone, since completing the header can itself fail, for
    // instance on a full disk.
    if (const auto cause = file.writeFailure(); cause.isNotEmpty())
    {
        error = cannotWrite (target, cause);
        return false;
    }

    // Only a file that reads back complete may replace the target.
    if (! readsBackComplete (*format, file.temporaryFile(), numChannels, framesWritten))
    {
        error = cannotWrite (target, "the written file does not read back complete");
        return false;
    }
    return file.commit (error);
}
} // namespace velmora::cli
