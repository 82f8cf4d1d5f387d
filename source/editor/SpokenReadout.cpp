/*
 * Exposes a text callback as a read-only accessible value: each query goes through the handler to
 * the readout and runs the callback, so no text is cached here.
 */
#include "SpokenReadout.h"

namespace
{
class ReadoutValue : public juce::AccessibilityTextValueInterface
{
public:
    explicit ReadoutValue (const SpokenReadout& r) : readout (r) {}

    bool isReadOnly() const override { return true; }
    juce::String getCurrentValueAsString() const override { return readout.getValueText(); }
    void setValueAsString (const juce::String&) override {}

private:
    // The component owns its handler and the handler owns this object, so the reference stays
    // valid.
    const SpokenReadout& readout;
};
} // namespace

SpokenReadout::SpokenReadout (const juce::String& title, std::function<juce::String()> text)
    : valueText (std::move (text))
{
    setTitle (title);
    // Clicks pass through to what lies underneath.
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

std::unique_ptr<juce::AccessibilityHandler> SpokenReadout::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText, juce::AccessibilityActions {},
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<ReadoutValue> (*this) });
}
