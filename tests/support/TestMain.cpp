#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Every suite runs with JUCE initialised and the test thread as the message thread, as a host's
// main thread would be.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInit;
    return RUN_ALL_TESTS();
}
