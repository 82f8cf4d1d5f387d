/*
 * Builds an accessibility group whose state is worked out from the part's direct children at each
 * query.
 */
#include "PartGroup.h"

namespace
{
class PartGroup : public juce::AccessibilityHandler
{
public:
    explicit PartGroup (juce::Component& part) : juce::AccessibilityHandler (part, juce::AccessibilityRole::group) {}

    juce::AccessibleState getCurrentState() const override
    {
        const auto state = juce::AccessibilityHandler::getCurrentState();
        // One visible, enabled and accessible child is enough; a part without children is ignored
        // too.
        for (auto* child : getComponent().getChildren())
            if (child->isVisible() && child->isEnabled() && child->isAccessible())
                return state;
        return state.withIgnored();
    }
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> makePartGroupHandler (juce::Component& part)
{
    return std::make_unique<PartGroup> (part);
}
