#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Where Tab and Shift+Tab take the keyboard focus in the window: the controls in their explicit
// order, round from the last to the first and back, never out of the window to whatever its host
// or the application around it has beside it (a Standalone's own buttons are not ours to ring or
// to reach). A slider's value box is left out: the slider takes the keys itself and opens the box
// for typing; the box is still there for the mouse.
class ControlTraverser : public juce::KeyboardFocusTraverser
{
public:
    explicit ControlTraverser (juce::Component& controlsWindow) : window (controlsWindow) {}

    juce::Component* getNextComponent (juce::Component* current) override;
    juce::Component* getPreviousComponent (juce::Component* current) override;
    juce::Component* getDefaultComponent (juce::Component* parent) override;
    std::vector<juce::Component*> getAllComponents (juce::Component* parent) override;

private:
    juce::Component* step (juce::Component* current, bool forwards);

    juce::Component& window;
};
