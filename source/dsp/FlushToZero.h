#pragma once

#include <cstdint>

// Where the processor has a flush-to-zero mode that code can switch on for a while: x86 with SSE
// (every x86-64), 64-bit ARM, and 32-bit ARM with a VFP unit.
#if defined(__SSE__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 1)
 #include <xmmintrin.h>
 #define VELMORA_FLUSH_TO_ZERO_SSE 1
#elif defined(_MSC_VER) && (defined(_M_ARM64) || defined(_M_ARM))
 #include <float.h>
 #define VELMORA_FLUSH_TO_ZERO_MSVC_ARM 1
#elif defined(__aarch64__)
 #define VELMORA_FLUSH_TO_ZERO_AARCH64 1
#elif defined(__arm__) && defined(__ARM_FP)
 #define VELMORA_FLUSH_TO_ZERO_ARM32 1
#endif

namespace velmora
{
// For its lifetime, results too small for a normal number become 0 and such numbers read as 0 on
// the way in (on x86 both halves, flush-to-zero and denormals-are-zero; on ARM the one FZ bit);
// the caller's mode comes back when it ends. The arithmetic is the same as under the framework's
// own scope for audio callbacks, so a chain gives the same numbers whether or not its caller set
// that mode. Costs a read and two writes of the control register.
class ScopedFlushToZero
{
public:
#if VELMORA_FLUSH_TO_ZERO_SSE || VELMORA_FLUSH_TO_ZERO_MSVC_ARM || VELMORA_FLUSH_TO_ZERO_AARCH64 \
    || VELMORA_FLUSH_TO_ZERO_ARM32
    static constexpr bool isAvailable = true;
#else
    static constexpr bool isAvailable = false;
#endif

    ScopedFlushToZero() noexcept
    {
#if VELMORA_FLUSH_TO_ZERO_SSE
        saved = _mm_getcsr();
        _mm_setcsr ((unsigned int) saved | flushToZeroBit | denormalsAreZeroBit);
#elif VELMORA_FLUSH_TO_ZERO_MSVC_ARM
        saved = _controlfp (0, 0);
        _controlfp (_DN_FLUSH, _MCW_DN);
#elif VELMORA_FLUSH_TO_ZERO_AARCH64
        std::uint64_t fpcr;
        asm volatile ("mrs %0, fpcr" : "=r"(fpcr));
        saved = fpcr;
        asm volatile ("msr fpcr, %0" : : "r"(fpcr | armFlushToZeroBit));
#elif VELMORA_FLUSH_TO_ZERO_ARM32
        std::uint32_t fpscr;
        asm volatile ("vmrs %0, fpscr" : "=r"(fpscr));
        saved = fpscr;
        asm volatile ("vmsr fpscr, %0" : : "r"(fpscr | (std::uint32_t) armFlushToZeroBit));
#endif
    }

    ~ScopedFlushToZero() noexcept
    {
#if VELMORA_FLUSH_TO_ZERO_SSE
        _mm_setcsr ((unsigned int) saved);
#elif VELMORA_FLUSH_TO_ZERO_MSVC_ARM
        _controlfp ((unsigned int) saved, _MCW_DN);
#elif VELMORA_FLUSH_TO_ZERO_AARCH64
        asm volatile ("msr fpcr, %0" : : "r"(saved));
#elif VELMORA_FLUSH_TO_ZERO_ARM32
        asm volatile ("vmsr fpscr, %0" : : "r"((std::uint32_t) saved));
#endif
    }

    ScopedFlushToZero (const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator= (const ScopedFlushToZero&) = delete;

private:
    [[maybe_unused]] static constexpr std::uint64_t flushToZeroBit = 0x8000, denormalsAreZeroBit = 0x0040;
    [[maybe_unused]] static constexpr std::uint64_t armFlushToZeroBit = std::uint64_t { 1 } << 24;
    [[maybe_unused]] std::uint64_t saved = 0;
};
} // namespace velmora
