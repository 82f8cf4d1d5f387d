#include "Interruption.h"

#include <atomic>
#include <csignal>

#if defined(_WIN32)
 #include <windows.h>
#endif

namespace velmora::cli
{
namespace
{
// Lock-free, so setting it is async-signal-safe.
std::atomic<int> pendingSignal { 0 };
static_assert (std::atomic<int>::is_always_lock_free);

extern "C" void onSignal (int signalNumber) { pendingSignal.store (signalNumber, std::memory_order_relaxed); }

#if defined(_WIN32)
BOOL WINAPI onConsoleEvent (DWORD event)
{
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)
        requestInterrupt (SIGINT);
    else
        requestInterrupt (SIGTERM);
    return TRUE; // the command stops by itself, after removing its temporary file
}
#endif
} // namespace

void installInterruptHandlers()
{
#if defined(_WIN32)
    SetConsoleCtrlHandler (onConsoleEvent, TRUE);
    std::signal (SIGTERM, onSignal);
#else
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset (&action.sa_mask);
    sigaction (SIGINT, &action, nullptr);
    sigaction (SIGTERM, &action, nullptr);
#endif
}

bool interruptRequested() noexcept { return pendingSignal.load (std::memory_order_relaxed) != 0; }

int interruptExitCode() noexcept
{
    const int signalNumber = pendingSignal.load (std::memory_order_relaxed);
    return 128 + (signalNumber != 0 ? signalNumber : SIGINT);
}

void requestInterrupt (int signalNumber) noexcept { pendingSignal.store (signalNumber, std::memory_order_relaxed); }
} // namespace velmora::cli
