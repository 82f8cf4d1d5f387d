#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Where Tab and Shift+Tab take the keyboard focus in the window: the controls in their explicit
// order, a slider's value box left out (the slider takes the keys itself; the box is still there
// for the mouse).
class ControlTraverser : public juce::KeyboardFocusTraverser
{
public:
    juce::Component* getNextComponent (juce::Component* current) override;
    juce::Component* getPreviousComponent (juce::Component* current) override;
    juce::Component* getDefaultComponent (juce::Component* parent) override;
    std::vector<juce::Component*> getAllComponents (juce::Component* parent) override;
};
