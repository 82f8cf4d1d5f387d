#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Keeps the keyboard focus on one of the window's controls while the window has it, so that Tab
// always has a place to start from:
// - when the window around the editor takes the focus itself (an application's window does on
//   launch and when it is activated again; a click on its title bar does too), the focus goes on
//   to the control that last had it, else to the first control;
// - when the focused control is disabled, hidden or removed (Delete greys itself out once its
//   preset is gone), the focus moves to the nearest control still there: the first one of the same
//   part, else its neighbour in Tab order.
// A window that loses the focus to another application keeps its place for when it comes back.
class FocusKeeper : private juce::FocusChangeListener
{
public:
    explicit FocusKeeper (juce::Component& window);
    ~FocusKeeper() override;

private:
    void globalFocusChanged (juce::Component* focused) override;
    void remember (juce::Component& control);
    juce::Component* placeToReturnTo();
    juce::Component* partOf (juce::Component& control) const;
    void focusFrom (juce::Component* control);

    juce::Component& window;

    // The control that last had the focus, the part of the window it is in, and the Tab order
    // as it was then.
    juce::Component::SafePointer<juce::Component> lastFocused, lastPart;
    std::vector<juce::Component::SafePointer<juce::Component>> orderWhenFocused;
};
