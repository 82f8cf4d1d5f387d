#pragma once

// Ctrl-C (SIGINT) and SIGTERM while a command runs. The handlers only note the signal; the
// commands' block loops ask between blocks, stop, remove what they had half-written and exit
// with 128 + the signal's number, as shells expect.
namespace velmora::cli
{
void installInterruptHandlers();

// Whether an interruption was asked for.
bool interruptRequested() noexcept;

// The exit code for the interruption: 130 for Ctrl-C, 143 for SIGTERM.
int interruptExitCode() noexcept;

// Notes an interruption as the handler would (for tests and the console handler on Windows).
void requestInterrupt (int signalNumber) noexcept;
} // namespace velmora::cli
