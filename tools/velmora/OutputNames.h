#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <optional>

// Where each input of a batch is written, and whether two of them would land on one file.
namespace velmora::cli
{
// The output's file name for an input under a pattern: "{stem}" is the input's name without its
// extension, "{ext}" its extension without the dot ("{stem}-prep.{ext}": take.wav gives
// take-prep.wav). Returns empty with error set for a pattern that names a folder, a placeholder it
// does not know, or that gives no name.
juce::String outputNameFor (const juce::File& input, const juce::String& pattern, juce::String& error);

// Whether names in a folder that differ only in letter case name one file there. Told by the
// folder itself: a probe file is created and looked up under its name in upper case (NTFS, APFS
// and FAT ignore case, most Linux file systems do not, and a folder may differ from its disk).
// When the probe cannot be made (a folder not writable), the cautious answer: yes.
bool folderIgnoresCase (const juce::File& folder);

// Finds outputs that would be one file: compares each path as its folder's file system does.
class OutputClashes
{
public:
    // The earlier output that `output` would overwrite, or nothing.
    std::optional<juce::File> add (const juce::File& output);

private:
    std::map<juce::String, bool> folders; // folder path -> whether it ignores case
    std::map<juce::String, juce::File> seen;
};
} // namespace velmora::cli
