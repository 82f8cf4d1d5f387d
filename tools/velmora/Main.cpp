#include "Cli.h"
#include "Progress.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    // The processor's parameter machinery expects a message thread.
    juce::ScopedJuceInitialiser_GUI juceInit;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    velmora::cli::Console console { std::cout, std::cerr, velmora::cli::stderrIsTerminal() };
    return velmora::cli::run (args, console);
}
