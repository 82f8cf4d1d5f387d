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
// Lock-free, so setting them is async-signal-safe.
std::atomic<int> pendingSignal { 0 };
std::atomic<bool> cleanedUp { false };
static_assert (std::atomic<int>::is_always_lock_free);
static_assert (std::atomic<bool>::is_always_lock_free);

#if defined(_WIN32)
constexpr int hangUpSignal = 1; // SIGHUP's number elsewhere; Windows has none
#else
constexpr int hangUpSignal = SIGHUP;
#endif

extern "C" void onSignal (int signalNumber) { pendingSignal.store (signalNumber, std::memory_order_relaxed); }

#if defined(_WIN32)
BOOL WINAPI onConsoleEvent (DWORD event)
{
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)
    {
        requestInterrupt (SIGINT);
        return TRUE; // the command stops by itself, after removing its temporary file
    }

    // A closed console window, a logoff or a shutdown: the process ends as soon as this returns,
    // so it returns only once the command has cleaned up, within the few seconds Windows allows.
    requestInterrupt (event == CTRL_CLOSE_EVENT ? hangUpSignal : SIGTERM);
    for (int waited = 0; waited < 4500 && ! cleanedUp.load(); waited += 10)
        Sleep (10);
    return TRUE;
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
    sigaction (SIGHUP, &action, nullptr);

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset (&ignore.sa_mask);
    sigaction (SIGPIPE, &ignore, nullptr);
#endif
}

bool interruptRequested() noexcept { return pendingSignal.load (std::memory_order_relaxed) != 0; }

int interruptExitCode() noexcept
{
    const int signalNumber = pendingSignal.load (std::memory_order_relaxed);
    return 128 + (signalNumber != 0 ? signalNumber : SIGINT);
}

const char* interruptName() noexcept
{
    const int signalNumber = pendingSignal.load (std::memory_order_relaxed);
    if (signalNumber == SIGTERM)
        return "SIGTERM";
    if (signalNumber == hangUpSignal)
        return "a hang-up (SIGHUP: the terminal or the connection closed)";
    return "Ctrl-C (SIGINT)";
}

void requestInterrupt (int signalNumber) noexcept { pendingSignal.store (signalNumber, std::memory_order_relaxed); }

void markCleanedUp() noexcept { cleanedUp.store (true); }
} // namespace velmora::cli
