#include "AudioFiles.h"

#include "compat/JuceCompat.h"

namespace velmora::cli
{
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

std::unique_ptr<LoadedAudio> readAudioFile (const juce::File& file, juce::String& error)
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
    if (reader->sampleRate <= 0.0 || reader->lengthInSamples < 0 || reader->lengthInSamples > std::numeric_limits<int>::max())
    {
        error = file.getFileName() + " has an unsupported sample rate or length";
        return nullptr;
    }

    auto audio = std::make_unique<LoadedAudio>();
    audio->sampleRate = reader->sampleRate;
    audio->bitsPerSample = (int) reader->bitsPerSample;
    audio->floatingPoint = reader->usesFloatingPointData;
    audio->formatName = reader->getFormatName();
    audio->metadata = reader->metadataValues;
    audio->samples.setSize (channels, (int) reader->lengthInSamples);

    if (! reader->read (&audio->samples, 0, (int) reader->lengthInSamples, 0, true, true))
    {
        error = "cannot read the audio data of " + file.getFileName();
        return nullptr;
    }
    return audio;
}

bool writeAudioFileAtomically (const juce::File& target, const LoadedAudio& layout,
                               const juce::AudioBuffer<float>& samples, int bitsPerSample, juce::String& error)
{
    auto* format = audioFormats().findFormatForFileExtension (target.getFileExtension());
    if (format == nullptr || format->getFormatName() != layout.formatName)
    {
        juce::StringArray extensions;
        for (int i = 0; i < audioFormats().getNumKnownFormats(); ++i)
            if (audioFormats().getKnownFormat (i)->getFormatName() == layout.formatName)
                extensions = audioFormats().getKnownFormat (i)->getFileExtensions();
        error = "the output must be a " + layout.formatName + " file like the input (" + extensions.joinIntoString (", ") + ")";
        return false;
    }
    if (! format->getPossibleBitDepths().contains (bitsPerSample))
    {
        error = layout.formatName + " cannot be written with " + juce::String (bitsPerSample) + "-bit samples";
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

    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    {
        auto stream = temp.getFile().createOutputStream();
        if (stream == nullptr || stream->failedToOpen())
        {
            error = "cannot write " + target.getFullPathName() + ": the folder is not writable";
            return false;
        }

        auto writer = compat::createAudioWriter (*format, std::move (stream), layout.sampleRate,
                                                 samples.getNumChannels(), bitsPerSample, layout.metadata);
        if (writer == nullptr)
        {
            error = "cannot create a " + layout.formatName + " writer for this layout";
            return false;
        }
        if (! writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()))
        {
            error = "cannot write " + target.getFullPathName() + ": writing failed";
            return false;
        }
        // The header is completed when the writer closes.
    }

    // Only a file that reads back complete may replace the target.
    juce::String readBackError;
    auto check = readAudioFile (temp.getFile(), readBackError);
    if (check == nullptr || check->samples.getNumSamples() != samples.getNumSamples()
        || check->samples.getNumChannels() != samples.getNumChannels())
    {
        error = "cannot write " + target.getFullPathName() + ": the written file is incomplete (disk full?)";
        return false;
    }

    if (! temp.overwriteTargetFileWithTemporary())
    {
        error = "cannot replace " + target.getFullPathName();
        return false;
    }
    return true;
}
} // namespace velmora::cli
