#include "Cli.h"
#include "Interruption.h"
#include "Progress.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
// The arguments after the program name, as the commands take them.
juce::StringArray argumentsOf (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return args;
}
} // namespace

int main (int argc, char** argv)
{
    // The processor's parameter machinery expects a message thread.
    juce::ScopedJuceInitialiser_GUI juceInit;
    velmora::cli::installInterruptHandlers();

    velmora::cli::Console console { std::cout, std::cerr, velmora::cli::stderrIsTerminal() };
    return velmora::cli::run (argumentsOf (argc, argv), console);
}
