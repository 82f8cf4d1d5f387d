#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Writes a file through a hidden temporary file beside its target: only commit moves it over the
// target, so an existing target is never left half-written, and a replacement that is abandoned
// (an error, an interruption) removes its temporary file when it goes away. The temporary file is
// on the disk (synced) before it takes the target's name, and the folder is synced after, so a
// file reported as written survives a power cut.
namespace velmora::cli
{
// What to do with a file already at the target.
enum class ExistingFile
{
    keep,   // refuse: the target is never replaced, also when it appears while writing
    replace // replace it (only when the user asked for that)
};

class FileReplacement
{
public:
    FileReplacement();
    ~FileReplacement();

    // Checks that target can be written (not a folder, its folder exists, nothing there unless it
    // may be replaced) and opens the temporary file. On failure returns nullptr with error set.
    juce::OutputStream* open (const juce::File& target, ExistingFile existing, juce::String& error);

    // Hands the stream to a writer that closes it itself (an audio writer); stream() is then null.
    // The stream still reports its errors and syncs the file when the writer closes it.
    std::unique_ptr<juce::OutputStream> releaseStream();
    juce::OutputStream* stream() const noexcept;
    const juce::File& temporaryFile() const;

    // The cause of the first failed write or sync ("No space left on device"), or empty.
    juce::String writeFailure() const;

    // Closes the stream (if still held), checks that everything reached the disk and moves the
    // temporary file to the target.
    bool commit (juce::String& error);

    struct Outcome; // what the stream saw, shared with it when a writer owns it

private:
    juce::File target;
    ExistingFile existing = ExistingFile::keep;
    std::unique_ptr<juce::TemporaryFile> temp;
    std::unique_ptr<juce::OutputStream> out;
    std::shared_ptr<Outcome> outcome;
};

// Whether the target can be written there: the message says why not.
bool checkWritableTarget (const juce::File& target, juce::String& error);

// "cannot write PATH: CAUSE" with the cause as the system gives it, first letter in lower case.
juce::String cannotWrite (const juce::File& target, const juce::String& cause);

// Removes the temporary files that this tool left in folder when a run of it was killed (its
// process is gone); returns their names. Those of runs still going are left alone.
juce::StringArray removeLeftoverTemporaryFiles (const juce::File& folder);
} // namespace velmora::cli
