#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The ring inside the edge of the control that has the keyboard focus, shown only while
// the user works the window with the keyboard: the Tab key shows it, a mouse click anywhere in the
// window hides it (a focus that a click gave shows none), and it follows the focus until then.
// A text field draws its own focus outline and gets no ring. Hidden, it draws nothing, so the
// window looks exactly as without it. It lies over the window and lets every click through.
class FocusRing : public juce::Component, private juce::FocusChangeListener
{
public:
    explicit FocusRing (juce::Component& window);
    ~FocusRing() override;

    // Told by the window when the keyboard focus comes into it or leaves it, with the reason, and
    // when it passes Tab or Shift+Tab on to move the focus. Moves within the window it hears of
    // from the desktop, just after they happen.
    void focusChanged (juce::Component::FocusChangeType cause);
    void tabPressed();

    // The control the ring is around, if it is shown.
    juce::Component* getTarget() const noexcept { return isVisible() ? target.getComponent() : nullptr; }

    void paint (juce::Graphics& g) override;

private:
    void mouseDown (const juce::MouseEvent&) override;
    void globalFocusChanged (juce::Component*) override { follow(); }
    void follow();

    juce::Component& window;
    juce::Component::SafePointer<juce::Component> target;
    bool keyboardInUse = false;
};
