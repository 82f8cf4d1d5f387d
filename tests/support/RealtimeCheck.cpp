/*
 * Replaces the global operator new and delete and, on Linux with glibc, the pthread mutex lock
 * functions, so that calls from libraries are counted as well. The counters are per thread and
 * move only while activeDepth is above zero; ScopedRealtimeCheck raises that depth and reports the
 * growth since its own start. Under ThreadSanitizer the replacements are left out and its
 * allocation hook feeds the same counter.
 */
#include "RealtimeCheck.h"

#include <atomic>
#include <cstdlib>
#include <new>
#if defined(_WIN32)
 #include <malloc.h>
#endif

#if defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  // Clang announces the sanitizer through __has_feature, GCC through the __SANITIZE_THREAD__ macro
  // tested next.
  #define VELMORA_UNDER_TSAN 1
 #endif
#endif
#if defined(__SANITIZE_THREAD__)
 #define VELMORA_UNDER_TSAN 1
#endif

// ThreadSanitizer brings its own pthread_mutex_lock, which must not be replaced.
#if defined(__linux__) && defined(__GLIBC__) && ! defined(VELMORA_UNDER_TSAN)
 #include <dlfcn.h>
 #include <pthread.h>
 #define VELMORA_COUNT_LOCKS 1
#else
 #define VELMORA_COUNT_LOCKS 0
#endif

namespace
{
// A depth rather than a flag, so that the end of an inner scope leaves an outer one counting.
// Being thread_local, it keeps other threads' work out of the counts.
thread_local int activeDepth = 0;
thread_local std::int64_t allocationCount = 0;
thread_local std::int64_t lockCount = 0;

void noteAllocation() noexcept
{
    if (activeDepth > 0)
        ++allocationCount;
}

#if ! defined(VELMORA_UNDER_TSAN)
void* allocate (std::size_t size)
{
    noteAllocation();
    // malloc (0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    const auto align = static_cast<std::size_t> (alignment);
    // Rounds up to a multiple of the alignment, as aligned_alloc may require: 100 bytes at
    // alignment 64 become 163 / 64 * 64 = 128.
    const std::size_t rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
 #if defined(_WIN32)
    // Windows' C runtime has no aligned_alloc; its aligned blocks are freed by _aligned_free.
    if (void* p = _aligned_malloc (rounded, align))
 #else
    if (void* p = std::aligned_alloc (align, rounded))
 #endif
        return p;
    throw std::bad_alloc();
}

void releaseAligned (void* p) noexcept
{
 #if defined(_WIN32)
    _aligned_free (p);
 #else
    std::free (p);
 #endif
}
#endif
} // namespace

#if defined(VELMORA_UNDER_TSAN)
// ThreadSanitizer brings its own operator new and delete; its allocation hook sees them all.
 #include <sanitizer/allocator_interface.h>

namespace
{
void onAllocation (const volatile void*, std::size_t) { noteAllocation(); }
void onRelease (const volatile void*) {}

// Initialising this constant is what registers the hooks, during static initialisation.
const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocation, onRelease);
} // namespace
#else
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// Calls malloc itself because allocate() throws on failure, which would end the program in a
// noexcept function; here null is the answer.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { releaseAligned (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { releaseAligned (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { releaseAligned (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { releaseAligned (p); }
#endif

#if VELMORA_COUNT_LOCKS
// The next definitions in the lookup order (glibc's), found on first use.
using MutexFn = int (*) (pthread_mutex_t*);

MutexFn nextMutexFunction (const char* name)
{
    // RTLD_NEXT skips the definitions below; calling the function by its name would recurse into
    // them.
    return reinterpret_cast<MutexFn> (dlsym (RTLD_NEXT, name));
}

extern "C" int pthread_mutex_lock (pthread_mutex_t* m)
{
    static const MutexFn next = nextMutexFunction ("pthread_mutex_lock");
    if (activeDepth > 0)
        ++lockCount;
    return next (m);
}

// Counts the attempt, whether or not the mutex is obtained.
extern "C" int pthread_mutex_trylock (pthread_mutex_t* m)
{
    static const MutexFn next = nextMutexFunction ("pthread_mutex_trylock");
    if (activeDepth > 0)
        ++lockCount;
    return next (m);
}
#endif

namespace rtcheck
{
ScopedRealtimeCheck::ScopedRealtimeCheck()
{
    // The counters are never reset, only compared with this snapshot, so nested scopes do not
    // disturb each other: starting at 5 and reaching 7 gives 2.
    start = { allocationCount, lockCount };
    ++activeDepth;
}

ScopedRealtimeCheck::~ScopedRealtimeCheck() { --activeDepth; }

Counts ScopedRealtimeCheck::counts() const
{
    return { allocationCount - start.allocations, lockCount - start.locks };
}

bool canCountLocks() { return VELMORA_COUNT_LOCKS != 0; }
} // namespace rtcheck
