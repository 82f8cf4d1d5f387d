/*
 * Starts JUCE and the interrupt handlers, then passes the arguments, read as UTF-8, to the lab and
 * returns its exit code.
 */
#include "Interruption.h"
#include "LabCommands.h"
#include "Progress.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    // The audio path's parameter machinery expects a message thread.
    juce::ScopedJuceInitialiser_GUI juceInit;
    velmora::cli::installInterruptHandlers();

    juce::StringArray args;
    // Index 0 holds the program name, which run does not take.
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    velmora::cli::Console console { std::cout, std::cerr, velmora::cli::stderrIsTerminal() };
    return velmora::lab::run (args, console);
}
