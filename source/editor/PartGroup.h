#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A part of the window as a screen reader sees it: a group of controls named by the part's title.
// While none of its controls can be used (the naming panel is up) the reader passes it by.
std::unique_ptr<juce::AccessibilityHandler> makePartGroupHandler (juce::Component& part);
