/*
 * Reads a take up to three times and gathers the findings in one report. The first read sums up
 * the channels and picks those that carry the instrument. The second renders the take with the
 * tuner open, while one callback feeds the input blocks to the level, clip, peak and hum
 * collectors and another feeds the tuner's readings to the note tracker. The collectors are closed
 * into the report once that render has run to its end, because the summary and the suggestions
 * work from the filled report. If there are suggestions, a third read through a fresh processor
 * finds the output peak they lead to.
 */
#include "TakeAnalyser.h"

#include "ClipDetector.h"
#include "HumAnalysis.h"
#include "LevelWindows.h"
#include "NoteTracker.h"
#include "OfflineRun.h"
#include "ParameterArguments.h"
#include "PeakMeter.h"
#include "Suggestions.h"

#include "OfflinePlugin.h"

#include <cmath>
#include <optional>
#include <limits>

namespace velmora::analysis
{
namespace
{
// Frames per read in the survey; the buffer takes 256 KiB per channel.
constexpr int surveyBlockSize = 65536;

// Totals over the finite samples, one vector entry per channel, from which mean and power follow
// without a second read. The non-finite count runs over all channels together, and firstNonFinite
// is a frame number that stays -1 while none is found.
struct ChannelSurvey
{
    std::vector<double> sum, sumSquares;
    std::vector<std::int64_t> finite;
    std::int64_t nonFinite = 0, firstNonFinite = -1;
    int firstNonFiniteChannel = 0;
};

// One quick read of the whole take: each channel's mean, energy and the samples that are not numbers.
bool surveyChannels (juce::AudioFormatReader& reader, ChannelSurvey& survey, const std::function<bool()>& stop)
{
    const int channels = (int) reader.numChannels;
    // Sized before the loop, so that an empty take still leaves a zero entry per channel for
    // chooseChannels.
    survey.sum.assign ((size_t) channels, 0.0);
    survey.sumSquares.assign ((size_t) channels, 0.0);
    survey.finite.assign ((size_t) channels, 0);
    juce::AudioBuffer<float> block (channels, surveyBlockSize);
    for (juce::int64 start = 0; start < reader.lengthInSamples; start += surveyBlockSize)
    {
        if (stop && stop())
            return false;
        const auto n = (int) std::min<juce::int64> (surveyBlockSize, reader.lengthInSamples - start);
        if (! reader.read (&block, 0, n, start, true, true))
            return false;
        for (int c = 0; c < channels; ++c)
        {
            const float* data = block.getReadPointer (c);
            double sum = 0.0, squares = 0.0;
            std::int64_t finite = 0;
            for (int i = 0; i < n; ++i)
            {
                if (! std::isfinite (data[i]))
                {
                    // Channels are scanned one after another within a block, so a later channel
                    // can hold an earlier frame and the positions must be compared. On the same
                    // frame the lower channel stays, because the comparison is strict.
                    if (survey.nonFinite++ == 0 || start + i < survey.firstNonFinite)
                    {
                        survey.firstNonFinite = start + i;
                        survey.firstNonFiniteChannel = c;
                    }
                    continue;
                }
                sum += data[i];
                squares += (double) data[i] * data[i];
                ++finite;
            }
            survey.sum[(size_t) c] += sum;
            survey.sumSquares[(size_t) c] += squares;
            survey.finite[(size_t) c] += finite;
        }
    }
    return true;
}

// Each channel's offset and level, and the channels that carry the instrument.
void chooseChannels (const ChannelSurvey& survey, ChannelReport& use)
{
    const auto channels = survey.sum.size();
    use = {};
    double loudest = 0.0;
    std::vector<double> power (channels, 0.0);
    for (size_t c = 0; c < channels; ++c)
    {
        // A channel without a finite sample would divide by zero; a count of 1 gives it mean 0 and
        // power 0, which reads as silent.
        const auto n = (double) std::max<std::int64_t> (survey.finite[c], 1);
        const double mean = survey.sum[c] / n;
        // Mean square less squared mean is the power without the offset: 0.3 and 0.1 in equal
        // number have mean 0.2 and mean square 0.05, which leaves 0.01, or -20 dBFS. Rounding can
        // take a constant channel slightly below zero, hence the clamp.
        power[c] = std::max (0.0, survey.sumSquares[c] / n - mean * mean);
        use.dcOffsets.push_back (mean);
        use.rmsDbfs.push_back (power[c] > 0.0 ? 10.0 * std::log10 (power[c]) : -std::numeric_limits<double>::infinity());
        loudest = std::max (loudest, power[c]);
    }
    // 30 dB is a factor of 0.001 in power: beside a channel at -20 dBFS, one at -45 is kept and
    // one at -55 is dropped. In a silent take all channels are kept.
    for (size_t c = 0; c < channels; ++c)
        if (loudest == 0.0 || power[c] >= loudest * std::pow (10.0, -quietChannelBelowDb / 10.0))
            use.analysed.push_back ((int) c);
    // The first channel kept, not the loudest: with levels of -40 and -20 dBFS this is still
    // channel 0.
    use.tunedChannel = use.analysed.empty() ? 0 : use.analysed.front();
}

// The largest output sample of the take run through the suggested settings, or nothing when the
// pass was stopped or the file could not be read to its end: a partial peak suggests nothing.
std::optional<double> peakWithSuggestions (juce::AudioFormatReader& reader, const TakeReport& report, const std::function<bool()>& stop)
{
    cli::OfflinePlugin processor;
    juce::String ignored;
    for (const auto& s : report.suggestions)
        if (auto assignment = cli::parseAssignment (juce::String (s.id) + "=" + juce::String (s.value), ignored))
            cli::apply (processor, *assignment);

    constexpr int blockSize = cli::defaultBlockSize;
    if (! processor.prepareForFile ((int) reader.numChannels, reader.sampleRate))
        return std::nullopt;
    double peak = 0.0;
    const bool ran = cli::processFileInBlocks (processor, reader, blockSize, [&stop] (juce::AudioBuffer<float>&, juce::int64) { return ! (stop && stop()); },
                              [&peak] (const juce::AudioBuffer<float>& block, juce::int64)
                              {
                                  peak = std::max (peak, (double) block.getMagnitude (0, block.getNumSamples()));
                                  return true;
                              });
    processor.release();
    // Stop is asked once more because a request can come after the last block was checked.
    if (! ran || (stop && stop()))
        return std::nullopt;
    return peak;
}
} // namespace

bool analyseTake (juce::AudioFormatReader& reader, double referenceHz, TakeReport& report, juce::String& error,
                  const std::function<void (juce::int64)>& progress, const std::function<bool()>& stop)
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
    // Serves stop requests as well as failed reads, so the message alone does not tell the caller
    // which it was.
    const auto cannotRead = [&]
    {
        error = "cannot read the audio data of " + juce::String::fromUTF8 (report.fileName.c_str());
        return false;
    };

    ChannelSurvey survey;
    if (! surveyChannels (reader, survey, stop))
        return cannotRead();
    chooseChannels (survey, report.channelUse);
    const auto& use = report.channelUse;
    const int tuned = use.tunedChannel;

    constexpr int blockSize = cli::defaultBlockSize;
    cli::OfflinePlugin processor;
    if (! processor.prepareForFile (channels, rate))
    {
        error = "the processor refused the channel layout of " + juce::String::fromUTF8 (report.fileName.c_str());
        return false;
    }
    // Half the tuner's window in seconds, at the rate of the tuner capture rather than the file's:
    // 4800 samples at 48000 Hz would give 0.05.
    const double detectorSeconds = 0.5 * TunerTracker::windowSize / processor.getTunerCapture().getSampleRate();

    PeakMeter peaks (channels);
    ClipDetector clips (channels, rate);
    // Inputs are counted by place in the analysed list, not by channel number: with channel 1
    // alone analysed there is one input. The offsets and data pointers below must keep the same
    // order.
    LevelWindows levels ((int) use.analysed.size(), rate);
    HumAnalysis hum (rate);
    NoteTracker notes (referenceHz, detectorSeconds);

    // Only an offset worth reporting is taken out: a take's mean also moves a little with the
    // playing itself (a clipped note is not symmetric), and that is no offset.
    const auto removedOffset = [&use] (int c)
    {
        // The offset is removed whole or not at all: a mean of -0.002 gives -0.002, one of 0.0001
        // gives 0.
        const double offset = use.dcOffsets[(size_t) c];
        return std::abs (offset) >= reportedDcOffset ? offset : 0.0;
    };
    std::vector<double> analysedOffsets;
    for (int c : use.analysed)
        analysedOffsets.push_back (removedOffset (c));
    levels.setOffsets (analysedOffsets);

    // This buffer and humInput are filled without a size check, so a block given to measureInput
    // may hold at most defaultBlockSize frames.
    juce::AudioBuffer<float> clean (channels, blockSize);
    std::vector<float> humInput ((size_t) blockSize);
    std::vector<const float*> analysedData (use.analysed.size());
    const double tunedOffset = removedOffset (tuned);

    juce::int64 position = 0;
    // The order matters: the levels read the block itself, the other collectors read the cleaned
    // copy, and channel 0 is overwritten last, when its recorded samples have been measured.
    const auto measureInput = [&] (juce::AudioBuffer<float>& block, juce::int64 framesDone)
    {
        if (stop && stop())
            return false;
        const int n = block.getNumSamples();
        for (size_t k = 0; k < use.analysed.size(); ++k)
            analysedData[k] = block.getReadPointer (use.analysed[k]);
        levels.add (analysedData.data(), (int) analysedData.size(), n);

        // Samples that are not numbers count as silence, as in the plug-in.
        for (int c = 0; c < channels; ++c)
        {
            const float* in = block.getReadPointer (c);
            float* out = clean.getWritePointer (c);
            for (int i = 0; i < n; ++i)
                out[i] = std::isfinite (in[i]) ? in[i] : 0.0f;
        }
        const auto* const* data = clean.getArrayOfReadPointers();
        peaks.add (data, channels, n);
        // position still holds the frames done before this block, which places the clips in the
        // take rather than in the block.
        clips.add (data, channels, n, position);

        for (int i = 0; i < n; ++i)
            humInput[(size_t) i] = (float) ((double) data[tuned][i] - tunedOffset);
        hum.add (humInput.data(), n);

        // The tuner listens to the first channel: give it the one that carries the instrument.
        if (tuned != 0)
            block.copyFrom (0, 0, block, tuned, 0, n);
        position = framesDone;
        return true;
    };
    const auto onTick = [&] (const cli::TunerTick& tick)
    {
        if (tick.published)
            notes.add (tick.timeMs / 1000.0, tick.reading);
    };

    if (! cli::runTunerOffline (processor, reader, referenceHz, onTick, progress, measureInput) || (stop && stop()))
        return cannotRead();

    report.level.samplePeak = peaks.samplePeak();
    report.level.interSamplePeak = peaks.interSamplePeak();
    clips.finish (report.level);
    report.level.nonFiniteSamples = survey.nonFinite;
    // firstNonFinite is -1 when there is none, which would give a negative time.
    report.level.firstNonFiniteSeconds = survey.nonFinite > 0 ? (double) survey.firstNonFinite / rate : 0.0;
    report.level.firstNonFiniteChannel = survey.firstNonFiniteChannel;

    // Cleared once, before both finish calls, since they write into the same struct.
    report.noise = {};
    levels.finish (report.noise);
    hum.finish (report.noise);

    notes.finish();
    report.tuning.notes = notes.notes();
    summariseTuning (report.tuning);

    suggestSettings (report);
    if (! report.suggestions.empty())
    {
        const auto peak = peakWithSuggestions (reader, report, stop);
        // Tests for a missing result, not for zero: a silent render gives a peak of 0.0 and still
        // goes on.
        if (! peak)
            return cannotRead();
        suggestOutputLevel (report, *peak);
    }
    return true;
}
} // namespace velmora::analysis
