#pragma once

#include "TakeReport.h"

#include <cstdint>
#include <vector>

// Finds clipping: runs of minRunLength or more consecutive samples of one channel at full scale
// (within clipLevel) with the same sign, the flat tops a converter or a digital stage leaves.
// Runs close together, as every peak of a clipped note makes one, are gathered into passages.
// Samples beyond full scale (a floating-point file can hold them) are not clipped: they are
// counted apart, as what will clip once the take is converted to fixed point.
namespace velmora::analysis
{
class ClipDetector
{
public:
    static constexpr double clipLevel = 0.999; // about -0.01 dBFS
    static constexpr int minRunLength = 3;
    static constexpr double mergeGapSeconds = 0.1;
    static constexpr int maxStoredPassages = 1000; // memory stays flat on a clipped hour

    ClipDetector (int numChannels, double sampleRate);

    // frame is the index of the block's first frame in the take.
    void add (const float* const* channels, int numChannels, int numSamples, std::int64_t firstFrame);
    // Closes the runs still open at the end of the take and fills in the report's clipping.
    void finish (LevelReport& report);

private:
    struct Run
    {
        std::int64_t start = -1; // -1 = no run open
        int length = 0;
        bool positive = false;
    };

    void endRun (Run& run);
    void closePassage();

    double rate;
    std::int64_t mergeGap;
    std::vector<Run> open;
    std::int64_t runs = 0, samples = 0;
    std::int64_t overFullScale = 0;
    double overPeak = 0.0;

    bool passageOpen = false;
    std::int64_t passageStart = 0, passageEnd = 0; // frames, end exclusive
    int passageRuns = 0;
    std::int64_t passageSamples = 0;
    std::vector<ClippedPassage> passages;
    std::int64_t passageCount = 0;
};
} // namespace velmora::analysis
