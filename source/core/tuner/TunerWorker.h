#pragma once

#include "PublishedReading.h"
#include "TunerCapture.h"
#include "dsp/tuner/TunerTracker.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <vector>

// The tuner's analysis thread: it drains the capture that the audio thread writes, steps the
// tracker over what arrived and publishes each new reading, stamped with its clock, as one unit.
class TunerWorker : public juce::Thread
{
public:
    // Milliseconds; the default reads juce::Time::getMillisecondCounterHiRes.
    using Clock = std::function<double()>;

    // The capture must outlive the worker.
    explicit TunerWorker (TunerCapture& source);
    ~TunerWorker() override;

    void run() override;
    void clearResults() noexcept;

    // Whether anyone is looking at the tuner. While inactive the thread sleeps on its event and
    // never wakes by itself; activating wakes it at once, so the first analysis follows within
    // one hop of new audio. Any thread.
    void setActive (bool shouldAnalyse) noexcept;
    bool isActive() const noexcept { return active.load(); }

    // Passes of the thread's loop since it started (each one a wake-up), for tests.
    int getWakeCount() const noexcept { return wakeCount.load(); }

    // Stops the thread (waiting up to 2 s) and clears the results, as every stop requires.
    void stopAndClear();

    // The latest reading. Any thread.
    TunerReading latestReading() const noexcept;

    // Publishes a reading as the analysis does. The thread is the one writer while it runs; while
    // it is stopped a test or a tool standing in for it may publish.
    void publishReading (const TunerReading& reading) noexcept;

    //==============================================================================
    // One pass of the analysis loop, without waiting: drains the capture into the tracker, which
    // analyses at most once if a hop has arrived. Returns true when a reading was published.
    // run() drives it every 10 ms; it may also be driven directly (tests, offline rendering)
    // as long as the thread is not running. A caller that lets at most one hop of capture
    // values arrive between steps receives every reading.
    bool runAnalysisStep() noexcept;

    // Resets the tracker (empty window, no learned hum or background), as at the start of run().
    void resetAnalysis() noexcept;

    // Replaces the clock used for time stamps (e.g. audio time when rendering offline).
    // Only while the thread is not running.
    void setClock (Clock newClock);

    // The clock the readings are stamped with, for judging their age in the same time base.
    double now() const;

private:
    PublishedReading published;

    std::atomic<bool> active { false };
    std::atomic<int> wakeCount { 0 };

    TunerCapture& capture;
    velmora::TunerTracker tracker;
    std::vector<float> readBuffer; // what one pass drains, allocated once

    Clock clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerWorker)
};
