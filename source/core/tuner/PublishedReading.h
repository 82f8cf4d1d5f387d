#pragma once

#include "TunerReading.h"

#include <atomic>
#include <cstdint>
#include <thread>

// The tuner's latest reading, written by one thread and read by others as a whole: a reader never
// combines the frequency of one analysis with the confidence or time stamp of another. A sequence
// count, odd while a reading is being written, tells a reader to read again; the writer never
// waits, and a reader waits only for the three stores of a write under way. No lock.
class PublishedReading
{
public:
    // One writer at a time (the tuner thread, or while it is stopped, whoever stands in for it).
    void publish (const TunerReading& r) noexcept
    {
        const auto s = sequence.load (std::memory_order_relaxed);
        sequence.store (s + 1, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);
        frequency.store ((float) r.frequency, std::memory_order_relaxed);
        confidence.store ((float) r.confidence, std::memory_order_relaxed);
        timestamp.store (r.timestampMs, std::memory_order_relaxed);
        sequence.store (s + 2, std::memory_order_release);
    }

    // Any thread.
    TunerReading read() const noexcept
    {
        for (;;)
        {
            const auto before = sequence.load (std::memory_order_acquire);
            TunerReading r;
            r.frequency = frequency.load (std::memory_order_relaxed);
            r.confidence = confidence.load (std::memory_order_relaxed);
            r.timestampMs = timestamp.load (std::memory_order_relaxed);
            std::atomic_thread_fence (std::memory_order_acquire);
            if (before % 2 == 0 && sequence.load (std::memory_order_relaxed) == before)
                return r;
            std::this_thread::yield();
        }
    }

private:
    std::atomic<std::uint32_t> sequence { 0 };
    // As published: frequency and confidence in single precision.
    std::atomic<float> frequency { 0.0f }, confidence { 0.0f };
    std::atomic<double> timestamp { 0.0 };

    // The writer runs on the tuner thread and readers on the editor's: none of these may hide a lock.
    static_assert (std::atomic<std::uint32_t>::is_always_lock_free && std::atomic<float>::is_always_lock_free
                   && std::atomic<double>::is_always_lock_free);
};
