#include "TunerWorker.h"

namespace
{
constexpr int pollIntervalMs = 10;
constexpr int stopTimeoutMs = 2000;
} // namespace

TunerWorker::TunerWorker (TunerCapture& source)
    : juce::Thread ("Velmora tuner"),
      capture (source),
      readBuffer ((size_t) TunerCapture::capacity)
{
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
    published.publish ({});
}

TunerReading TunerWorker::latestReading() const noexcept
{
    return published.read();
}

void TunerWorker::publishReading (const TunerReading& reading) noexcept
{
    published.publish (reading);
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
    tracker.reset();
}

bool TunerWorker::runAnalysisStep() noexcept
{
    const int got = capture.read (readBuffer.data(), (int) readBuffer.size());
    if (got == 0)
        return false;

    // The rate changes only with a prepare, while this thread is stopped.
    tracker.setSampleRate (capture.getSampleRate());
    tracker.feed (readBuffer.data(), got);
    if (! tracker.step())
        return false;

    const auto result = tracker.latest();
    publishReading ({ result.frequency, result.confidence, now() });
    return true;
}
