#pragma once

#include "HumTracker.h"
#include "TunerReading.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

// Background pitch analysis. The audio thread pushes a decimated copy of the input into
// captureFifo; this thread drains it, keeps a sliding window of the latest windowSize samples
// and runs the pitch detector once per hopSize new samples, publishing the latest reading.
class TunerWorker : public juce::Thread
{
public:
    static constexpr int captureCapacity = 32768;
    static constexpr int windowSize = 4096;
    static constexpr int hopSize = 1024;

    // Milliseconds; the default reads juce::Time::getMillisecondCounterHiRes.
    using Clock = std::function<double()>;

    TunerWorker();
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

    // The three results read one by one (timestamp first); they may come from two consecutive
    // analyses, each of which is valid on its own.
    TunerReading latestReading() const noexcept;

    //==============================================================================
    // One pass of the analysis loop, without waiting: drains the FIFO, updates the window and
    // analyses at most once if a hop has arrived. Returns true when a reading was published.
    // run() drives it every 10 ms; it may also be driven directly (tests, offline rendering)
    // as long as the thread is not running. A caller that pushes at most hopSize samples
    // between steps receives every reading.
    bool runAnalysisStep() noexcept;

    // Empties the window and the hop count and forgets the learned hum and background, as at
    // the start of run().
    void resetAnalysis() noexcept;

    // Replaces the clock used for time stamps (e.g. audio time when rendering offline).
    // Only while the thread is not running.
    void setClock (Clock newClock);

    // The clock the readings are stamped with, for judging their age in the same time base.
    double now() const;

    //==============================================================================
    std::atomic<float> frequency { 0.0f };
    std::atomic<float> confidence { 0.0f };
    std::atomic<double> timestamp { 0.0 };

    std::array<float, captureCapacity> captureBuffer {};
    juce::AbstractFifo captureFifo { captureCapacity };
    std::atomic<double> captureSampleRate { 12000.0 };

private:
    std::atomic<bool> active { false };
    std::atomic<int> wakeCount { 0 };

    int drainFifo() noexcept;
    void appendToWindow (int got) noexcept;

    // Working storage of the analysis loop, allocated once here and zeroed by resetAnalysis.
    std::vector<float> window;
    std::vector<float> cleaned; // the window with the mains hum removed, as analysed
    std::vector<float> readBuffer;
    std::vector<double> scratch;
    int filled = 0;    // valid samples at the front of the window
    int sinceLast = 0; // capture samples received since the last analysis
    std::int64_t received = 0; // capture samples since the reset

    // What remains between notes: the hum is removed before detection, and a reading counts only
    // if its window stands clearly above the level of the steady background (the noise floor).
    velmora::HumTracker hum;
    double backgroundDb = -200.0; // level of the hum-free background (-200 = silence)
    bool backgroundKnown = false;
    double previousCleanDb = -200.0;

    Clock clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerWorker)
};
