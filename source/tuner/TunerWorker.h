#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

// Background pitch analysis. The audio thread pushes a decimated copy of the input into
// captureFifo; this thread drains it, keeps a sliding window and publishes the latest reading.
class TunerWorker : public juce::Thread
{
public:
    static constexpr int captureCapacity = 32768;

    TunerWorker();
    ~TunerWorker() override;

    void run() override;
    void clearResults() noexcept;

    std::atomic<float> frequency { 0.0f };
    std::atomic<float> confidence { 0.0f };
    std::atomic<double> timestamp { 0.0 };

    std::array<float, captureCapacity> captureBuffer {};
    juce::AbstractFifo captureFifo { captureCapacity };
    std::atomic<double> captureSampleRate { 12000.0 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerWorker)
};
