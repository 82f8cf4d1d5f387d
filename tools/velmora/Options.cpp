/*
 * Turns a command's arguments into positional files and named values in one pass from left to
 * right. parseOptions fills a ParsedOptions, and the commands read it through value() and all(),
 * which give empty results for an option that was not used. The first usage error ends the pass
 * with parsed only partly filled, so callers must not read it after false.
 */
#include "Options.h"

namespace velmora::cli
{
juce::String ParsedOptions::value (const char* name) const
{
    const auto found = values.find (name);
    return found == values.end() || found->second.isEmpty() ? juce::String() : found->second[found->second.size() - 1];
}

juce::StringArray ParsedOptions::all (const char* name) const
{
    const auto found = values.find (name);
    return found == values.end() ? juce::StringArray() : found->second;
}

bool parseOptions (const juce::StringArray& args, const std::vector<OptionSpec>& table, ParsedOptions& parsed, juce::String& error)
{
    bool optionsEnded = false;
    // The index also moves inside the loop, where an option takes the next argument as its value.
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // A lone "-" counts as a file.
        if (optionsEnded || ! arg.startsWith ("-") || arg == "-")
        {
            parsed.positional.add (arg);
            continue;
        }
        if (arg == "--")
        {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h" || arg == "--help")
        {
            parsed.help = true;
            continue;
        }

        const int equals = arg.indexOfChar ('=');
        const auto name = equals > 0 ? arg.substring (0, equals) : arg;
        const OptionSpec* spec = nullptr;
        for (const auto& s : table)
            if (name == s.name)
                spec = &s;
        if (spec == nullptr)
        {
            error = "unknown option " + name;
            return false;
        }

        juce::String value;
        if (equals > 0)
        {
            if (! spec->takesValue)
            {
                error = name + " takes no value";
                return false;
            }
            value = arg.substring (equals + 1);
        }
        else if (spec->takesValue)
        {
            if (i + 1 >= args.size())
            {
                error = name + " needs a value";
                return false;
            }
            // Taken whatever it looks like, so "--suffix -prep" gives "-prep" and not an unknown
            // option.
            value = args[++i];
        }

        auto& values = parsed.values[name];
        // A flag stores one empty string, so its list has size 1 and a second use is caught here
        // too.
        if (! values.isEmpty() && ! spec->repeatable)
        {
            error = name + " is given twice";
            return false;
        }
        values.add (value);
    }
    return true;
}
} // namespace velmora::cli
