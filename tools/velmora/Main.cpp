#include "Cli.h"
#include "Interruption.h"
#include "Progress.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
int runTool (const juce::StringArray& args)
{
    // JUCE's message manager and shared objects for the run, shut down in order at its end.
    juce::ScopedJuceInitialiser_GUI juceInit;
    velmora::cli::installInterruptHandlers();

    velmora::cli::Console console { std::cout, std::cerr, velmora::cli::stderrIsTerminal() };
    const int code = velmora::cli::run (args, console);
    velmora::cli::markCleanedUp();
    return code;
}
} // namespace

#if defined(_WIN32)
// Windows hands a program its command line as UTF-16; char** argv is that line converted to the
// local code page, which loses every character outside it (a take named in Japanese on a Western
// system). So the tool enters through wmain (mingw links it with -municode) and converts each
// argument to JUCE's UTF-8 strings here, once.
int wmain (int argc, wchar_t** argv)
{
    static_assert (sizeof (wchar_t) == 2, "Windows' wide characters are UTF-16");
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (argv[i]))));
    return runTool (args);
}
#else
int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return runTool (args);
}
#endif
