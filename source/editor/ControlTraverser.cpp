/*
 * Moves the focus through one filtered list of the window's controls. step rebuilds that list on
 * each call and looks up the current component in it, so changes to the controls count from the
 * next move.
 */
#include "ControlTraverser.h"

#include <algorithm>

namespace
{
bool isValueBox (const juce::Component* c)
{
    return c != nullptr && dynamic_cast<const juce::Slider*> (c->getParentComponent()) != nullptr;
}
} // namespace

juce::Component* ControlTraverser::step (juce::Component* current, bool forwards)
{
    const auto all = getAllComponents (&window);
    if (all.empty())
        return nullptr;

    const auto at = std::find (all.begin(), all.end(), current);
    // A null current, or one the list leaves out such as a slider's value box, enters at the first
    // control going forwards and at the last going backwards.
    if (at == all.end())
        return forwards ? all.front() : all.back();

    if (forwards)
        return std::next (at) == all.end() ? all.front() : *std::next (at);
    return at == all.begin() ? all.back() : *std::prev (at);
}

juce::Component* ControlTraverser::getNextComponent (juce::Component* current) { return step (current, true); }

juce::Component* ControlTraverser::getPreviousComponent (juce::Component* current) { return step (current, false); }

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
