#include "AudioFiles.h"

#include "compat/JuceCompat.h"
#include "presets/StoredFiles.h"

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

    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (stream.release(), true));
    if (reader == nullptr || (int) reader->numChannels != numChannels || reader->lengthInSamples != numFrames)
        return false;

    juce::AudioBuffer<float> block (numChannels, readBackBlockSize);
    for (juce::int64 start = 0; start < numFrames; start += readBackBlockSize)
    {
        const auto n = (int) std::min<juce::int64> (readBackBlockSize, numFrames - start);
        if (! reader->read (&block, 0, n, start, true, true))
            return false;
    }
    return true;
}
} // namespace

juce::AudioFormatManager& audioFormats()
{
    static juce::AudioFormatManager manager;
    if (manager.getNumKnownFormats() == 0)
    {
        manager.registerFormat (new juce::WavAudioFormat(), true);
        manager.registerFormat (new juce::AiffAudioFormat(), false);
       #if JUCE_USE_FLAC
        manager.registerFormat (new juce::FlacAudioFormat(), false);
       #endif
    }
    return manager;
}

std::unique_ptr<juce::AudioFormatReader> openAudioFile (const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "cannot read " + file.getFullPathName() + ": no such file";
        return nullptr;
    }

    if (file.createInputStream() == nullptr)
    {
        error = "cannot read " + file.getFullPathName() + ": the file cannot be opened";
        return nullptr;
    }

    std::unique_ptr<juce::AudioFormatReader> reader (audioFormats().createReaderFor (file));
    if (reader == nullptr)
    {
        error = file.getFileName() + " is not a WAV, AIFF or FLAC audio file";
        return nullptr;
    }

    const auto channels = (int) reader->numChannels;
    if (channels < 1 || channels > 2)
    {
        error = file.getFileName() + " has " + juce::String (channels) + " channels; only mono and stereo are supported";
        return nullptr;
    }
    if (reader->sampleRate <= 0.0 || reader->lengthInSamples < 0)
    {
        error = file.getFileName() + " has an unsupported sample rate or length";
        return nullptr;
    }
    return reader;
}

AudioFileReplacement::AudioFileReplacement() = default;

AudioFileReplacement::~AudioFileReplacement()
{
    writer.reset(); // closes the temporary file before it is deleted
}

bool AudioFileReplacement::open (const juce::File& targetFile, const juce::AudioFormatReader& source, int bitsPerSample, juce::String& error)
{
    target = targetFile;
    const auto formatName = source.getFormatName();
    format = audioFormats().findFormatForFileExtension (target.getFileExtension());
    if (format == nullptr || format->getFormatName() != formatName)
    {
        error = "the output must be a " + formatName + " file like the input (" + extensionsOf (formatName).joinIntoString (", ") + ")";
        return false;
    }
    if (! format->getPossibleBitDepths().contains (bitsPerSample))
    {
        error = formatName + " cannot be written with " + juce::String (bitsPerSample) + "-bit samples";
        return false;
    }
    if (target.isDirectory())
    {
        error = "cannot write " + target.getFullPathName() + ": it is a folder";
        return false;
    }
    if (! target.getParentDirectory().isDirectory())
    {
        error = "cannot write " + target.getFullPathName() + ": the folder does not exist";
        return false;
    }

    temp = velmora::makeTemporaryFileBeside (target);
    auto stream = temp->getFile().createOutputStream();
    if (stream == nullptr || stream->failedToOpen())
    {
        error = "cannot write " + target.getFullPathName() + ": the folder is not writable";
        return false;
    }

    numChannels = (int) source.numChannels;
    writer = compat::createAudioWriter (*format, std::move (stream), source.sampleRate, numChannels, bitsPerSample, source.metadataValues);
    if (writer == nullptr)
    {
        error = "cannot create a " + formatName + " writer for this layout";
        return false;
    }
    return true;
}

bool AudioFileReplacement::write (const juce::AudioBuffer<float>& block, juce::String& error)
{
    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples()))
    {
        error = "cannot write " + target.getFullPathName() + ": writing failed";
        return false;
    }
    framesWritten += block.getNumSamples();
    return true;
}

bool AudioFileReplacement::commit (juce::String& error)
{
    if (writer == nullptr)
    {
        error = "cannot write " + target.getFullPathName() + ": writing failed";
        return false;
    }
    writer.reset(); // completes the header

    // Only a file that reads back complete may replace the target.
    if (! readsBackComplete (*format, temp->getFile(), numChannels, framesWritten))
    {
        error = "cannot write " + target.getFullPathName() + ": the written file is incomplete (disk full?)";
        return false;
    }

    if (! temp->overwriteTargetFileWithTemporary())
    {
        error = "cannot replace " + target.getFullPathName();
        return false;
    }
    return true;
}
} // namespace velmora::cli
