#pragma once

#include <cstdint>

// Counts heap allocations and mutex locks made by the current thread while a scope is active.
// The test binaries replace the global operator new and, on Linux, pthread_mutex_lock, so that
// anything the audio thread does through the framework or the standard library is seen too.
namespace rtcheck
{
struct Counts
{
    std::int64_t allocations = 0;
    std::int64_t locks = 0;

    Counts& operator+= (const Counts& other) noexcept
    {
        allocations += other.allocations;
        locks += other.locks;
        return *this;
    }
};

class ScopedRealtimeCheck
{
public:
    ScopedRealtimeCheck();
    ~ScopedRealtimeCheck();

    Counts counts() const;

private:
    Counts start;
};

// True where lock counting is available (Linux with glibc).
bool canCountLocks();
} // namespace rtcheck
