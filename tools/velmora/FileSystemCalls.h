#pragma once

#include <juce_core/juce_core.h>

// The few file system and process calls the framework does not offer, behind one interface for
// POSIX and Windows.
namespace velmora::cli
{
// Moves a finished file to its name. With replace false an existing file at `to` is never
// replaced, also one that appeared a moment ago (the move itself refuses); alreadyExists then
// says so. On failure error is the system's cause.
bool moveFile (const juce::File& from, const juce::File& to, bool replace, bool& alreadyExists, juce::String& error);

// Syncs a folder's entries to the disk (a rename is only durable once its folder is). Nothing to
// do on Windows, where the move itself is written through.
bool syncFolder (const juce::File& folder);

int currentProcessId();

// Whether a process with this id is running (an id that cannot be asked about counts as running).
bool processIsRunning (int processId);

// The cause of the last failed system call, as the system words it.
juce::String lastSystemError();
} // namespace velmora::cli
