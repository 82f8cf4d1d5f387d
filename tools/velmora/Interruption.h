#pragma once

// Ctrl-C (SIGINT), SIGTERM and SIGHUP (a closed terminal or a dropped ssh session) while a command
// runs. The handlers only note the signal; the commands' block loops ask between blocks, stop,
// remove what they had half-written and exit with 128 + the signal's number, as shells expect.
// SIGPIPE is ignored: a reader that went away (`velmora ... | head`) makes the write to standard
// output fail, which the tool reports, instead of killing it in the middle of writing a file.
namespace velmora::cli
{
void installInterruptHandlers();

// Whether an interruption was asked for.
bool interruptRequested() noexcept;

// The exit code for the interruption: 130 for Ctrl-C, 143 for SIGTERM, 129 for SIGHUP.
int interruptExitCode() noexcept;

// What interrupted the run, for the one line that says so ("Ctrl-C (SIGINT)").
const char* interruptName() noexcept;

// Notes an interruption as the handler would (for tests and the console handler on Windows).
void requestInterrupt (int signalNumber) noexcept;

// Says that the command has removed what it half-wrote. Windows ends the process as soon as its
// handler of a closed console, a logoff or a shutdown returns, so that handler waits for this.
void markCleanedUp() noexcept;
} // namespace velmora::cli
