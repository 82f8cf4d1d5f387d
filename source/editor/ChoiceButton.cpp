/*
 * Reads and sets one choice parameter by index. The selection lives in the processor alone, and
 * getSelectedIndex fetches it on each call. The navigation keys and accessibility text both change
 * it through select, so they share its clamping and its check for a real change.
 */
#include "ChoiceButton.h"

#include "processor/VelmoraProcessor.h"

using velmora::definitionOf;

namespace
{
class ChoiceValue : public juce::AccessibilityTextValueInterface
{
public:
    explicit ChoiceValue (ChoiceButton& b, velmora::Param p) : button (b), param (p) {}

    bool isReadOnly() const override { return false; }
    juce::String getCurrentValueAsString() const override { return button.getSelectedText(); }

    void setValueAsString (const juce::String& text) override
    {
        const auto& definition = definitionOf (param);
        // Case and surrounding spaces are ignored; text that matches no choice leaves the
        // parameter as it was.
        for (int i = 0; i < definition.numChoices; ++i)
            if (text.trim().equalsIgnoreCase (definition.choices[(size_t) i]))
                button.select (i);
    }

private:
    ChoiceButton& button;
    const velmora::Param param;
};

class ChoiceHandler : public juce::AccessibilityHandler
{
public:
    ChoiceHandler (ChoiceButton& b, velmora::Param p)
        : juce::AccessibilityHandler (b, juce::AccessibilityRole::comboBox,
                                      juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [&b] {
                                          // onClick is looked up at the time of the press, so a
                                          // callback assigned after the handler was made still
                                          // runs.
                                          if (b.onClick != nullptr)
                                              b.onClick();
                                      }),
                                      Interfaces { std::make_unique<ChoiceValue> (b, p) }),
          button (b)
    {
    }

    juce::String getHelp() const override { return button.getTooltip(); }

private:
    ChoiceButton& button;
};
} // namespace

ChoiceButton::ChoiceButton (VelmoraProcessor& p, velmora::Param which) : processor (p), param (which)
{
    setTitle (definitionOf (param).name);
}

int ChoiceButton::getSelectedIndex() const
{
    const int last = definitionOf (param).numChoices - 1;
    // With three choices a raw 1.6 rounds to 2, and 2.7 rounds to 3 and is clamped to 2. The inner
    // jmax keeps the upper limit from falling below 0 when there are no choices.
    return juce::jlimit (0, juce::jmax (0, last), juce::roundToInt (processor.getRawValue (param)));
}

juce::String ChoiceButton::getSelectedText() const
{
    return definitionOf (param).choices[(size_t) getSelectedIndex()];
}

void ChoiceButton::select (int index)
{
    const int last = definitionOf (param).numChoices - 1;
    // Clamping makes the arrow keys stop at the ends: from index 2 of three choices, Up asks for
    // 3, gets 2 and sets nothing.
    index = juce::jlimit (0, last, index);
    if (index != getSelectedIndex())
        processor.setParameterFromUi (param, (float) index);
}

bool ChoiceButton::keyPressed (const juce::KeyPress& key)
{
    if (! isEnabled() || key.getModifiers().isAnyModifierKeyDown())
        return juce::TextButton::keyPressed (key);

    const int code = key.getKeyCode();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        select (getSelectedIndex() + 1);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        select (getSelectedIndex() - 1);
    else if (code == juce::KeyPress::homeKey)
        select (0);
    else if (code == juce::KeyPress::endKey)
        select (definitionOf (param).numChoices - 1);
    else
        return juce::TextButton::keyPressed (key);

    // Reached even when select changed nothing, so an arrow key at either end is still consumed.
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> ChoiceButton::createAccessibilityHandler()
{
    return std::make_unique<ChoiceHandler> (*this, param);
}
