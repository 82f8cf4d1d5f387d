#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace velmora
{
// Something said to the user's screen reader without moving its focus. Parts that speak hold one
// of these, so that a test can count what they would say (on Linux nothing reaches a reader).
using Announce = std::function<void (const juce::String&)>;

// Hands the text to the platform's screen reader, if one is running.
inline void announceToScreenReader (const juce::String& text)
{
    juce::AccessibilityHandler::postAnnouncement (text, juce::AccessibilityHandler::AnnouncementPriority::medium);
}
} // namespace velmora
