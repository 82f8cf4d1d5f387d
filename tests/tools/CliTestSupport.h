/*
 * Lets tests run the command line tool inside the test process and check what it wrote. A fixture
 * class provides a scratch folder that lives as long as one test. The test generates an input
 * there with writeFile, passes full paths to runCli, then looks at the exit code, the captured
 * text and the samples from readWholeFile. Both audio helpers use the tool's own format lookup and
 * file opening, so they handle the formats the tool handles.
 */
#pragma once

#include "AudioFiles.h"
#include "Cli.h"
#include "core/compat/JuceCompat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

namespace clitest
{
struct Result
{
    int exitCode;
    std::string out, err;
};

inline Result runCli (const juce::StringArray& args)
{
    std::ostringstream out, err;
    velmora::cli::Console console { out, err, false };
    const int code = velmora::cli::run (args, console);
    return { code, out.str(), err.str() };
}

// A fresh folder for one test's files, removed with everything in it afterwards.
struct ScratchFolder
{
    // createTempFile only picks an unused name, so the folder has to be made here. A constructor
    // cannot report a failure to gtest, which is why SetUp checks for the folder.
    ScratchFolder() : dir (juce::File::createTempFile ("velmora-cli")) { dir.createDirectory(); }
    ~ScratchFolder() { dir.deleteRecursively(); }

    const juce::File dir;
};

// A test fixture working in its own scratch folder, `dir`.
class InScratchFolder : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (dir.isDirectory()); }

    const ScratchFolder scratch;
    // Bound to a member of scratch, so scratch must stay declared before it: members are
    // initialised in declaration order.
    const juce::File& dir = scratch.dir;
};

// Writes a test signal as an audio file in the format its extension names.
inline void writeFile (const juce::File& file, int channels, double rate, int bits, int frames,
                       const std::function<float (int channel, int frame)>& fn)
{
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, fn (c, i));

    auto* format = velmora::cli::audioFormats().findFormatForFileExtension (file.getFileExtension());
    // A failed ASSERT leaves only this function; the calling test carries on without its file.
    ASSERT_NE (format, nullptr);
    // A JUCE output stream on an existing file appends to it, so an old file has to go first.
    file.deleteFile();
    auto writer = velmora::compat::createAudioWriter (*format, file.createOutputStream(), rate, channels, bits, {});
    ASSERT_NE (writer, nullptr);
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, frames));
}

// A whole (short) audio file read back into memory, with its layout.
struct WrittenAudio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool floatingPoint = false;
};

// Returns null both when the file cannot be opened and when reading fails, so one null check
// covers the two; the error text is dropped.
inline std::unique_ptr<WrittenAudio> readWholeFile (const juce::File& file)
{
    juce::String error;
    const auto reader = velmora::cli::openAudioFile (file, error);
    if (reader == nullptr)
        return nullptr;

    auto audio = std::make_unique<WrittenAudio>();
    audio->sampleRate = reader->sampleRate;
    audio->bitsPerSample = (int) reader->bitsPerSample;
    audio->floatingPoint = reader->usesFloatingPointData;
    audio->samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    if (! reader->read (&audio->samples, 0, audio->samples.getNumSamples(), 0, true, true))
        return nullptr;
    return audio;
}

// The phase starts at zero and is computed in double. At 1000 Hz and 48000 frames per second,
// frame 12 is a quarter cycle and returns the full amplitude.
inline float tone (double hz, double rate, int frame, float amplitude)
{
    return amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * frame / rate);
}
} // namespace clitest
