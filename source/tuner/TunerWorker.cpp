#include "TunerWorker.h"

#include "PitchDetector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int pollIntervalMs = 10;
constexpr int stopTimeoutMs = 2000;
constexpr double noteMarginDb = 10.0;     // a note stands this far above the background
constexpr double steadyBackgroundDb = 1.0; // level change between windows of a steady background
constexpr double backgroundRiseDb = 0.5;  // per analysis; a fall is followed at once
} // namespace

TunerWorker::TunerWorker()
    : juce::Thread ("Velmora tuner"),
      window ((size_t) windowSize),
      cleaned ((size_t) windowSize),
      readBuffer ((size_t) captureCapacity),
      scratch ((size_t) velmora::pitch::scratchSize)
{
    hum.prepare (windowSize);
}

TunerWorker::~TunerWorker()
{
    stopAndClear();
}

void TunerWorker::stopAndClear()
{
    stopThread (stopTimeoutMs);
    clearResults();
}

void TunerWorker::clearResults() noexcept
{
    frequency.store (0.0f);
    confidence.store (0.0f);
    timestamp.store (0.0);
}

TunerReading TunerWorker::latestReading() const noexcept
{
    TunerReading r;
    r.timestampMs = timestamp.load();
    r.confidence = confidence.load();
    r.frequency = frequency.load();
    return r;
}

void TunerWorker::setClock (Clock newClock)
{
    jassert (! isThreadRunning());
    clock = std::move (newClock);
}

double TunerWorker::now() const
{
    return clock ? clock() : juce::Time::getMillisecondCounterHiRes();
}

void TunerWorker::setActive (bool shouldAnalyse) noexcept
{
    active.store (shouldAnalyse);
    notify();
}

void TunerWorker::run()
{
    resetAnalysis();
    wakeCount.store (0);

    while (! threadShouldExit())
    {
        ++wakeCount;
        if (! active.load())
        {
            // Woken by setActive or by the stop. The capture holds silence from the closed
            // time, followed by the newest audio, which the next pass reads.
            wait (-1);
            continue;
        }

        runAnalysisStep();
        wait (pollIntervalMs);
    }
}

void TunerWorker::resetAnalysis() noexcept
{
    std::fill (window.begin(), window.end(), 0.0f);
    std::fill (readBuffer.begin(), readBuffer.end(), 0.0f);
    std::fill (scratch.begin(), scratch.end(), 0.0);
    std::fill (cleaned.begin(), cleaned.end(), 0.0f);
    filled = 0;
    sinceLast = 0;
    received = 0;
    hum.reset();
    backgroundDb = -200.0;
    backgroundKnown = false;
    previousCleanDb = -200.0;
}

bool TunerWorker::runAnalysisStep() noexcept
{
    const int got = drainFifo();
    if (got == 0)
        return false;

    appendToWindow (got);
    sinceLast += got;
    received += got;

    if (filled < windowSize || sinceLast < hopSize)
        return false;

    const double rate = captureSampleRate.load();
    const auto humResult = hum.process (window.data(), cleaned.data(), windowSize, rate, received);
    auto result = velmora::detectPitch (scratch.data(), cleaned.data(), windowSize, rate);
    sinceLast = 0;

    // The background is learned from windows without a note: hum alone, or no pitch found, at a
    // steady level. A reading whose window does not stand clearly above it is no note.
    const double level = humResult.cleanLevelDb;
    const bool steady = std::abs (level - previousCleanDb) < steadyBackgroundDb;
    previousCleanDb = level;
    if ((humResult.learned || result.frequency <= 0.0) && steady)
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

    frequency.store ((float) result.frequency);
    confidence.store ((float) result.confidence);
    timestamp.store (now());
    return true;
}

int TunerWorker::drainFifo() noexcept
{
    const int ready = std::min (captureFifo.getNumReady(), captureCapacity);
    if (ready <= 0)
        return 0;

    int start1, size1, start2, size2;
    captureFifo.prepareToRead (ready, start1, size1, start2, size2);

    if (size1 > 0)
        std::memcpy (readBuffer.data(), captureBuffer.data() + start1, (size_t) size1 * sizeof (float));
    if (size2 > 0)
        std::memcpy (readBuffer.data() + size1, captureBuffer.data() + start2, (size_t) size2 * sizeof (float));

    captureFifo.finishedRead (size1 + size2);
    return size1 + size2;
}

void TunerWorker::appendToWindow (int got) noexcept
{
    if (got >= windowSize)
    {
        std::memcpy (window.data(), readBuffer.data() + (got - windowSize), (size_t) windowSize * sizeof (float));
        filled = windowSize;
        return;
    }

    // Keep the most recent samples that still fit, oldest first, then append the new ones.
    const int keep = std::min (windowSize - got, filled);
    std::memmove (window.data(), window.data() + (filled - keep), (size_t) keep * sizeof (float));
    std::memcpy (window.data() + keep, readBuffer.data(), (size_t) got * sizeof (float));
    filled = keep + got;
}
