/*
 * Plans where a batch writes: builds each output's name from a pattern, then compares full paths
 * to find two outputs that would be one file. OutputClashes asks folderIgnoresCase once per folder
 * and keeps the answer, since each question creates and deletes a file there.
 */
#include "OutputNames.h"

namespace velmora::cli
{
juce::String outputNameFor (const juce::File& input, const juce::String& pattern, juce::String& error)
{
    if (pattern.containsAnyOf ("/\\"))
    {
        error = "the name pattern \"" + pattern + "\" names a folder; give the folder with --out-dir";
        return {};
    }
    // getFileExtension includes the dot, so ".wav" is cut to "wav" and the pattern supplies its
    // own dot.
    auto name = pattern.replace ("{stem}", input.getFileNameWithoutExtension())
                    .replace ("{ext}", input.getFileExtension().fromFirstOccurrenceOf (".", false, false));
    if (name.contains ("{") || name.contains ("}"))
    {
        error = "the name pattern \"" + pattern + "\" has a placeholder other than {stem} and {ext}";
        return {};
    }
    if (name.trim().isEmpty() || name == "." || name == "..")
    {
        error = "the name pattern \"" + pattern + "\" gives no file name for " + input.getFileName();
        return {};
    }
    return name;
}

bool folderIgnoresCase (const juce::File& folder)
{
    // The name has lower-case letters in its fixed part, so its upper-case form always differs
    // from it.
    const auto probe = folder.getNonexistentChildFile (".velmora-case-" + juce::Uuid().toString().substring (0, 8), ".tmp", false);
    if (! probe.create())
        return true;
    const bool ignores = folder.getChildFile (probe.getFileName().toUpperCase()).exists();
    probe.deleteFile();
    return ignores;
}

std::optional<juce::File> OutputClashes::add (const juce::File& output)
{
    const auto folder = output.getParentDirectory();
    auto known = folders.find (folder.getFullPathName());
    if (known == folders.end())
        known = folders.emplace (folder.getFullPathName(), folderIgnoresCase (folder)).first;

    // Case is folded the way the file system folds it closely enough for names of people's
    // takes: Unicode's simple lower case, which is what NTFS and APFS compare.
    const auto key = known->second ? output.getFullPathName().toLowerCase() : output.getFullPathName();
    // emplace leaves an existing entry alone, so the first output stays recorded and is the one
    // returned. In a folder that ignores case, Take.wav and take.wav share one key.
    const auto [it, added] = seen.emplace (key, output);
    if (added)
        return std::nullopt;
    return it->second;
}
} // namespace velmora::cli
