#include "TunerTracker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmora
{
namespace
{
constexpr double noteMarginDb = 10.0;     // a note stands this far above the background
constexpr double steadyBackgroundDb = 1.0; // level change between windows of a steady background
constexpr double backgroundRiseDb = 0.5;  // per analysis; a fall is followed at once
constexpr double pluckRiseDb = 1.0;       // level rise between analyses that marks a new pluck
// Windows of no pitch count as background only once no note has been read for a whole window and
// they have been steady for this many analyses: the windows across a string change hold two notes
// and give no pitch, at the level of the notes when the sustain is steady.
constexpr int steadyWindowsForBackground = 3;
} // namespace

TunerTracker::TunerTracker()
    : window ((size_t) windowSize),
      cleaned ((size_t) windowSize),
      scratch ((size_t) pitch::scratchSize)
{
    hum.prepare (windowSize);
}

void TunerTracker::reset() noexcept
{
    std::fill (window.begin(), window.end(), 0.0f);
    std::fill (scratch.begin(), scratch.end(), 0.0);
    std::fill (cleaned.begin(), cleaned.end(), 0.0f);
    filled = 0;
    sinceLast = 0;
    received = 0;
    hum.reset();
    backgroundDb = -200.0;
    backgroundKnown = false;
    previousCleanDb = -200.0;
    steadyQuiet = 0;
    lastNoteAt = -windowSize;
    lastNoteHz = 0.0;
    reading = {};
}

void TunerTracker::feed (const float* samples, int count) noexcept
{
    if (count <= 0)
        return;

    sinceLast += count;
    received += count;

    if (count >= windowSize)
    {
        std::memcpy (window.data(), samples + (count - windowSize), (size_t) windowSize * sizeof (float));
        filled = windowSize;
        return;
    }

    // Keep the most recent samples that still fit, oldest first, then append the new ones.
    const int keep = std::min (windowSize - count, filled);
    std::memmove (window.data(), window.data() + (filled - keep), (size_t) keep * sizeof (float));
    std::memcpy (window.data() + keep, samples, (size_t) count * sizeof (float));
    filled = keep + count;
}

bool TunerTracker::step() noexcept
{
    if (filled < windowSize || sinceLast < hopSize)
        return false;

    const double noteHz = received - lastNoteAt <= hopSize ? lastNoteHz : 0.0;
    const auto humResult = hum.process (window.data(), cleaned.data(), windowSize, sampleRate, received, noteHz);
    // The last analysis' note goes on unless a new pluck raised the level since.
    const double level = humResult.cleanLevelDb;
    const bool plucked = level > previousCleanDb + pluckRiseDb;
    auto result = detectPitch (scratch.data(), cleaned.data(), windowSize, sampleRate, hum.hasModel() ? hum.mainsHz() : 0.0,
                               plucked ? 0.0 : noteHz);
    sinceLast = 0;

    // The background is learned from windows without a note: hum alone, or no pitch found, at a
    // steady level. A reading whose window does not stand clearly above it is no note.
    const bool steady = std::abs (level - previousCleanDb) < steadyBackgroundDb;
    previousCleanDb = level;
    const bool noteInWindow = received - lastNoteAt < windowSize;
    steadyQuiet = (humResult.learned || result.frequency <= 0.0) && steady && ! noteInWindow ? steadyQuiet + 1 : 0;
    if (steadyQuiet >= steadyWindowsForBackground || (backgroundKnown && level < backgroundDb))
    {
        backgroundDb = ! backgroundKnown || level < backgroundDb ? level : std::min (level, backgroundDb + backgroundRiseDb);
        backgroundKnown = true;
    }
    // What of the hum could not be removed (its upper harmonics, late in a long note) is
    // background too: a note must stand clear of it as of the noise floor.
    const double floorDb = 10.0 * std::log10 (std::pow (10.0, 0.1 * backgroundDb) + std::pow (10.0, 0.1 * humResult.residueLevelDb));
    // A window the hum explains almost entirely is hum, whatever pitch its remainder shows.
    if (humResult.learned || (result.frequency > 0.0 && level < floorDb + noteMarginDb))
        result = {};
    if (result.frequency > 0.0)
    {
        lastNoteAt = received;
        lastNoteHz = result.frequency;
    }

    reading = result;
    return true;
}
} // namespace velmora
