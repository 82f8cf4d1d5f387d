/*
 * Groups clipped samples in two stages. add() builds runs of same-signed clipped samples
 * separately for each channel, and endRun() merges the long enough ones from all channels into
 * passages when they lie close in time. Open runs carry over between calls, so blocks must arrive
 * in order and without gaps, with finish() after the last one.
 */
#include "ClipDetector.h"

#include <algorithm>
#include <cmath>

namespace velmora::analysis
{
ClipDetector::ClipDetector (int numChannels, double sampleRate)
    : rate (sampleRate), mergeGap ((std::int64_t) std::llround (mergeGapSeconds * sampleRate)),
      open ((size_t) std::max (numChannels, 0))
{
}

void ClipDetector::add (const float* const* channels, int numChannels, int numSamples, std::int64_t firstFrame)
{
    // Frame by frame over all channels, so that runs end in time order across the channels.
    const int used = std::min (numChannels, (int) open.size());
    for (int i = 0; i < numSamples; ++i)
    {
        for (int c = 0; c < used; ++c)
        {
            const float v = channels[c][i];
            auto& run = open[(size_t) c];
            const float magnitude = std::abs (v);
            // Samples beyond full scale are tallied apart and do not count as clipped, so they end
            // a run; infinity is left out of the peak.
            if (magnitude > 1.0f && std::isfinite (magnitude))
            {
                ++overFullScale;
                overPeak = std::max (overPeak, (double) magnitude);
            }
            const bool clipped = magnitude >= clipLevel && magnitude <= 1.0f; // false for NaN
            const bool positive = v > 0.0f;

            // A change of sign also ends a run: two samples at +1 followed by one at -1 make runs
            // of 2 and 1.
            if (run.start >= 0 && (! clipped || positive != run.positive))
                endRun (run);
            if (! clipped)
                continue;

            if (run.start < 0)
            {
                run.start = firstFrame + i;
                run.length = 0;
                run.positive = positive;
            }
            ++run.length;
        }
    }
}

void ClipDetector::endRun (Run& run)
{
    if (run.length >= minRunLength)
    {
        ++runs;
        samples += run.length;

        const std::int64_t end = run.start + run.length;
        // The gap runs from the passage's end, one past its last frame; a gap equal to mergeGap
        // still merges.
        if (passageOpen && run.start - passageEnd > mergeGap)
            closePassage();
        if (! passageOpen)
        {
            passageOpen = true;
            passageStart = run.start;
            passageEnd = end;
            passageRuns = 0;
            passageSamples = 0;
        }
        // Runs arrive by end, not start: one over 150 to 160 comes before another channel's 100 to
        // 200, which then pulls the start back to 100.
        passageStart = std::min (passageStart, run.start);
        passageEnd = std::max (passageEnd, end);
        ++passageRuns;
        passageSamples += run.length;
    }
    run = Run {};
}

void ClipDetector::closePassage()
{
    if (! passageOpen)
        return;
    passageOpen = false;
    ++passageCount;
    // Passages beyond the storage limit are still counted, so passageCount can exceed the size of
    // the list.
    if ((int) passages.size() < maxStoredPassages)
        passages.push_back ({ (double) passageStart / rate, (double) passageEnd / rate, passageRuns, passageSamples });
}

void ClipDetector::finish (LevelReport& report)
{
    // Runs that reach the last frame met no sample to end them, and must be added before the
    // passage closes.
    for (auto& run : open)
        if (run.start >= 0)
            endRun (run);
    closePassage();

    report.clippedRuns = runs;
    report.clippedSamples = samples;
    report.passages = passages;
    report.passageCount = passageCount;
    report.overFullScaleSamples = overFullScale;
    report.overFullScalePeak = overPeak;
}
} // namespace velmora::analysis
