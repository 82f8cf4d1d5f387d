#include "ControlTraverser.h"

#include <algorithm>

namespace
{
bool isValueBox (const juce::Component* c)
{
    return c != nullptr && dynamic_cast<const juce::Slider*> (c->getParentComponent()) != nullptr;
}
} // namespace

juce::Component* ControlTraverser::getNextComponent (juce::Component* current)
{
    auto* next = juce::KeyboardFocusTraverser::getNextComponent (current);
    while (isValueBox (next))
        next = juce::KeyboardFocusTraverser::getNextComponent (next);
    return next;
}

juce::Component* ControlTraverser::getPreviousComponent (juce::Component* current)
{
    auto* previous = juce::KeyboardFocusTraverser::getPreviousComponent (current);
    while (isValueBox (previous))
        previous = juce::KeyboardFocusTraverser::getPreviousComponent (previous);
    return previous;
}

juce::Component* ControlTraverser::getDefaultComponent (juce::Component* parent)
{
    const auto all = getAllComponents (parent);
    return all.empty() ? nullptr : all.front();
}

std::vector<juce::Component*> ControlTraverser::getAllComponents (juce::Component* parent)
{
    auto all = juce::KeyboardFocusTraverser::getAllComponents (parent);
    all.erase (std::remove_if (all.begin(), all.end(), isValueBox), all.end());
    return all;
}
