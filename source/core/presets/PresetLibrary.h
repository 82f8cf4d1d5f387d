#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The user preset library: one "*.velmora" XML file per preset in a per-user folder. A preset's
// name is always its file's base name. Free functions without state, for the message thread.
namespace velmora
{
constexpr const char* presetFileExtension = ".velmora";
constexpr int maxPresetNameLength = 80;

// <user application data>/Quorvane/Velmora/Presets. Does not touch the disk.
juce::File getUserPresetFolder();

// The "*.velmora" regular files directly inside the folder (extension matched in any letter case,
// symbolic links followed), sorted by full path without regard to case. A missing or unreadable
// folder gives an empty list.
juce::Array<juce::File> listPresetFiles (const juce::File& folder);

// The accepted name (trimmed), or an empty text when the name is refused: empty, longer than 80
// characters, containing a character that file names cannot hold or a control character, ending
// with ".", or a reserved device name before its first ".".
juce::String validatePresetName (const juce::String& candidate);

// The preset file of that name inside the folder, or File() when the name is refused or the file
// would not lie directly inside the folder. The name is used as given (not trimmed).
juce::File presetFileFor (const juce::File& folder, const juce::String& name);

// Writes a copy of the state as a preset file for the target: schema version 3, the target's base
// name as "presetName", "presetDirty" false, in the framework's default XML text layout with CR LF
// line ends. The text goes to a temporary file beside the target, which then replaces it, so a
// failed write leaves an existing file as it was; the temporary file's name is short, so any
// target name the file system takes can be written.
bool writePresetFile (const juce::ValueTree& state, const juce::File& target);

// The file's XML document, or nullptr when it is missing, not a regular file, larger than
// maxStoredStateBytes, not UTF-8 (or UTF-16 with a byte-order mark), or not well-formed.
std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file);
} // namespace velmora
