#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Writes a file through a hidden temporary file beside its target: only commit moves it over the
// target, so an existing target is never left half-written, and a replacement that is abandoned
// (an error, an interruption) removes its temporary file when it goes away.
namespace velmora::cli
{
class FileReplacement
{
public:
    FileReplacement();
    ~FileReplacement();

    // Checks that target can be written (not a folder, its folder exists) and opens the temporary
    // file. On failure returns nullptr with error set.
    juce::FileOutputStream* open (const juce::File& target, juce::String& error);

    // Hands the stream to a writer that closes it itself (an audio writer); stream() is then null.
    std::unique_ptr<juce::OutputStream> releaseStream() { return std::move (out); }
    juce::FileOutputStream* stream() const noexcept { return out.get(); }
    const juce::File& temporaryFile() const;

    // Closes the stream (if still held), checks it and moves the temporary file over the target.
    bool commit (juce::String& error);

private:
    juce::File target;
    std::unique_ptr<juce::TemporaryFile> temp;
    std::unique_ptr<juce::FileOutputStream> out;
};

// Whether the target can be written there: the message says why not.
bool checkWritableTarget (const juce::File& target, juce::String& error);
} // namespace velmora::cli
