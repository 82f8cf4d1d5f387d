#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <map>
#include <vector>

// The command line of every command, read against one table of the options it takes.
// Conventions as sox or ffmpeg users expect them: "--opt value" and "--opt=value", "--" ends the
// options (what follows is a file, even when it starts with '-'), "-h" and "--help" everywhere.
namespace velmora::cli
{
struct OptionSpec
{
    const char* name;        // with its dashes: "--set"
    bool takesValue = false; // "--name VALUE" or "--name=VALUE"
    bool repeatable = false; // each use adds a value; otherwise a second use is a usage error
};

struct ParsedOptions
{
    juce::StringArray positional;
    bool help = false;

    bool has (const char* name) const { return values.find (name) != values.end(); }
    // The option's value (the last given), or empty.
    juce::String value (const char* name) const;
    // Every value of a repeatable option, in order.
    juce::StringArray all (const char* name) const;

    std::map<juce::String, juce::StringArray> values; // flags have one empty value
};

// Reads args against the table. On a usage error (an unknown option, a missing value, a value
// given to a flag) returns false with error set to a one-line message.
bool parseOptions (const juce::StringArray& args, const std::vector<OptionSpec>& table, ParsedOptions& parsed,
                   juce::String& error);
} // namespace velmora::cli
