/*
 * Puts the keyboard focus back on a sensible control when the focused one is hidden, disabled or
 * deleted, or when the window around it takes the focus. globalFocusChanged() receives each focus
 * change: one inside the window is recorded by remember(), a loss leads through placeToReturnTo()
 * to focusFrom(). The record must be made while the control still exists, because its position
 * can't be worked out afterwards.
 */
#include "FocusKeeper.h"

#include "ControlTraverser.h"

#include <algorithm>

namespace
{
bool canTakeFocus (const juce::Component* c)
{
    return c != nullptr && c->isShowing() && c->isEnabled() && c->getWantsKeyboardFocus();
}
} // namespace

FocusKeeper::FocusKeeper (juce::Component& w) : window (w) { juce::Desktop::getInstance().addFocusChangeListener (this); }

// The desktop keeps a plain pointer to its listeners, so it must be removed before this object is
// gone.
FocusKeeper::~FocusKeeper() { juce::Desktop::getInstance().removeFocusChangeListener (this); }

// Climbs to the direct child of the window that holds the control, which may be the control
// itself. Returns null for anything outside, and for the window.
juce::Component* FocusKeeper::partOf (juce::Component& control) const
{
    auto* c = &control;
    while (c->getParentComponent() != nullptr && c->getParentComponent() != &window)
        c = c->getParentComponent();
    return c->getParentComponent() == &window ? c : nullptr;
}

void FocusKeeper::remember (juce::Component& control)
{
    lastFocused = &control;
    lastPart = partOf (control);

    orderWhenFocused.clear();
    for (auto* c : ControlTraverser (window).getAllComponents (&window))
        orderWhenFocused.emplace_back (c);
}

// Tries the nearest candidates first: the control itself, then its part of the window, then its
// neighbours, and finally the window's default, which may be null.
juce::Component* FocusKeeper::placeToReturnTo()
{
    if (canTakeFocus (lastFocused.getComponent()))
        return lastFocused.getComponent();

    ControlTraverser traverser (window);
    if (auto* part = lastPart.getComponent(); part != nullptr && part->isShowing())
        for (auto* c : traverser.getAllComponents (part))
            if (canTakeFocus (c))
                return c;

    // The neighbours of the lost control in Tab order, nearest first, those before it first.
    const auto lost = std::find_if (orderWhenFocused.begin(), orderWhenFocused.end(),
                                    [this] (const auto& c) { return c.getComponent() == lastFocused.getComponent(); });
    // The null test matters: once the control is deleted, the search compares null with null and
    // could stop at a different deleted entry.
    if (lost != orderWhenFocused.end() && lastFocused != nullptr)
    {
        // With five entries and the lost one at index 1, before is 1 and after is 3. The tries are
        // 0, 2, then 3, then 4; indices below 0 are skipped.
        const auto before = std::distance (orderWhenFocused.begin(), lost);
        const auto after = std::distance (lost, orderWhenFocused.end()) - 1;
        for (std::ptrdiff_t d = 1; d <= std::max (before, after); ++d)
            for (const auto i : { before - d, before + d })
                if (i >= 0 && i < (std::ptrdiff_t) orderWhenFocused.size() && canTakeFocus (orderWhenFocused[(size_t) i].getComponent()))
                    return orderWhenFocused[(size_t) i].getComponent();
    }

    return traverser.getDefaultComponent (&window);
}

void FocusKeeper::focusFrom (juce::Component* control)
{
    if (control != nullptr)
        control->grabKeyboardFocus();
}

void FocusKeeper::globalFocusChanged (juce::Component* focused)
{
    if (focused != nullptr && window.isParentOf (focused))
    {
        if (focused->getWantsKeyboardFocus())
            remember (*focused);
        return;
    }

    // Nothing to keep while the window is not on screen or its application is in the background.
    auto* peer = window.getPeer();
    if (! window.isShowing() || peer == nullptr || ! peer->isFocused())
        return;

    const bool windowAroundTookIt = focused != nullptr && (focused == &window || focused->isParentOf (&window));
    // If focus is gone but the last control could still take it, nothing is done and the focus
    // stays released.
    const bool controlWentAway = focused == nullptr && lastFocused != nullptr && ! canTakeFocus (lastFocused.getComponent());
    // A null lastFocused also means nothing was ever focused; the filled order list tells the two
    // apart.
    const bool controlWasDeleted = focused == nullptr && lastFocused == nullptr && ! orderWhenFocused.empty();
    if (windowAroundTookIt || controlWentAway || controlWasDeleted)
        focusFrom (placeToReturnTo());
}
