#include "TakeAnalyser.h"

#include "ClipDetector.h"
#include "HumAnalysis.h"
#include "LevelWindows.h"
#include "NoteTracker.h"
#include "OfflineRun.h"
#include "PeakMeter.h"
#include "Suggestions.h"

#include "processor/VelmoraProcessor.h"

namespace velmora::analysis
{
bool analyseTake (juce::AudioFormatReader& reader, double referenceHz, TakeReport& report, juce::String& error,
                  const std::function<void (juce::int64)>& progress)
{
    const int channels = (int) reader.numChannels;
    const double rate = reader.sampleRate;
    report.formatName = reader.getFormatName().toStdString();
    report.sampleRate = rate;
    report.channels = channels;
    report.bitsPerSample = (int) reader.bitsPerSample;
    report.frames = reader.lengthInSamples;
    report.tuning = {};
    report.tuning.referenceHz = referenceHz;

    constexpr int blockSize = 512;
    VelmoraProcessor processor;
    if (! cli::prepareForFile (processor, channels, rate, blockSize))
    {
        error = "the processor refused the channel layout of " + juce::String::fromUTF8 (report.fileName.c_str());
        return false;
    }
    const double detectorSeconds = 0.5 * TunerTracker::windowSize / processor.tunerCapture.getSampleRate();

    PeakMeter peaks (channels);
    ClipDetector clips (channels, rate);
    LevelWindows levels (channels, rate);
    HumAnalysis hum (rate);
    NoteTracker notes (referenceHz, detectorSeconds);

    juce::int64 position = 0;
    const auto measureInput = [&] (const juce::AudioBuffer<float>& block, juce::int64 framesDone)
    {
        const auto* const* data = block.getArrayOfReadPointers();
        const int n = block.getNumSamples();
        peaks.add (data, channels, n);
        clips.add (data, channels, n, position);
        levels.add (data, channels, n);
        hum.add (data[0], n);
        position = framesDone;
        return true;
    };
    const auto onTick = [&] (const cli::TunerTick& tick)
    {
        if (tick.published)
            notes.add (tick.timeMs / 1000.0, tick.reading);
    };

    if (! cli::runTunerOffline (processor, reader, referenceHz, onTick, progress, measureInput))
    {
        error = "cannot read the audio data of " + juce::String::fromUTF8 (report.fileName.c_str());
        return false;
    }

    report.level.samplePeak = peaks.samplePeak();
    report.level.interSamplePeak = peaks.interSamplePeak();
    clips.finish (report.level);

    report.noise = {};
    levels.finish (report.noise);
    hum.finish (report.noise);

    notes.finish();
    report.tuning.notes = notes.notes();
    summariseTuning (report.tuning);

    suggestSettings (report);
    return true;
}
} // namespace velmora::analysis
