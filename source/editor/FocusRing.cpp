#include "FocusRing.h"

#include "Palette.h"

namespace
{
constexpr int margin = 4;           // pixels between a control's bounds and the ring's middle
constexpr float thickness = 2.0f;
constexpr float cornerSize = 6.0f;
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

    const auto area = window.getLocalArea (focused->getParentComponent(), focused->getBounds());
    setBounds (area.expanded (margin + 2).getIntersection (window.getLocalBounds()));
    toFront (false);
    setVisible (true);
    repaint();
}

void FocusRing::paint (juce::Graphics& g)
{
    if (target == nullptr)
        return;

    const auto area = window.getLocalArea (target->getParentComponent(), target->getBounds()).toFloat().expanded ((float) margin);
    g.setColour (velmora::palette::accent);
    g.drawRoundedRectangle (getLocalArea (&window, area), cornerSize, thickness);
}
