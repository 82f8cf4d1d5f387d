#include "FocusRing.h"

#include "Palette.h"

namespace
{
// The ring lies inside the control's own bounds, clear of the neighbouring captions and readouts,
// and a gap inside a selected button's outline, so that both show at once.
constexpr float inset = 3.5f; // pixels between a control's edge and the ring's middle
constexpr float thickness = 2.0f;
constexpr float cornerSize = 5.0f;
} // namespace

FocusRing::FocusRing (juce::Component& w) : window (w)
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
    setAlwaysOnTop (true);
    setVisible (false);
    // Every mouse press in the window passes here first.
    window.addMouseListener (this, true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

FocusRing::~FocusRing()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    window.removeMouseListener (this);
}

void FocusRing::tabPressed() { keyboardInUse = true; }

void FocusRing::focusChanged (juce::Component::FocusChangeType cause)
{
    if (cause == juce::Component::focusChangedByTabKey)
        keyboardInUse = true;
    else if (cause == juce::Component::focusChangedByMouseClick)
        keyboardInUse = false;
    follow();
}

void FocusRing::mouseDown (const juce::MouseEvent&)
{
    keyboardInUse = false;
    follow();
}

void FocusRing::follow()
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const bool ringed = keyboardInUse && focused != nullptr && focused != &window && window.isParentOf (focused)
                        && dynamic_cast<juce::TextEditor*> (focused) == nullptr;

    target = ringed ? focused : nullptr;
    if (! ringed)
    {
        setVisible (false);
        return;
    }

    setBounds (window.getLocalArea (focused->getParentComponent(), focused->getBounds()).getIntersection (window.getLocalBounds()));
    toFront (false);
    setVisible (true);
    repaint();
}

void FocusRing::paint (juce::Graphics& g)
{
    if (target == nullptr)
        return;

    const auto area = window.getLocalArea (target->getParentComponent(), target->getBounds()).toFloat().reduced (inset);
    g.setColour (velmora::palette::focus);
    g.drawRoundedRectangle (getLocalArea (&window, area), cornerSize, thickness);
}
