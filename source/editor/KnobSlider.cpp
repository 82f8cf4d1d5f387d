#include "KnobSlider.h"

#include <cmath>

namespace
{
constexpr double fineShareOfTravel = 0.01;
constexpr double coarseSteps = 10.0;

// 1, 2 or 5 times a power of ten, whichever is nearest in ratio.
double roundStep (double step)
{
    if (! (step > 0.0) || ! std::isfinite (step))
        return step;

    const double decade = std::pow (10.0, std::floor (std::log10 (step)));
    double best = decade;
    for (const double m : { 2.0, 5.0, 10.0 })
        if (std::abs (std::log (m * decade / step)) < std::abs (std::log (best / step)))
            best = m * decade;
    return best;
}

bool isLogarithmic (juce::Slider& s)
{
    // A linear range puts its middle value at the middle of the travel.
    const double middle = 0.5 * (s.getMinimum() + s.getMaximum());
    return std::abs (s.valueToProportionOfLength (middle) - 0.5) > 1.0e-3;
}
} // namespace

KnobSlider::KnobSlider()
{
    setWantsKeyboardFocus (true);
}

double KnobSlider::fineStep() const
{
    return roundStep (fineShareOfTravel * (getMaximum() - getMinimum()));
}

double KnobSlider::valueAfterKey (const juce::KeyPress& key)
{
    const double value = getValue();
    if (key.getModifiers().isAnyModifierKeyDown())
        return value;

    const int code = key.getKeyCode();
    if (code == juce::KeyPress::homeKey)
        return getMinimum();
    if (code == juce::KeyPress::endKey)
        return getMaximum();

    double steps = 0.0;
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        steps = 1.0;
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        steps = -1.0;
    else if (code == juce::KeyPress::pageUpKey)
        steps = coarseSteps;
    else if (code == juce::KeyPress::pageDownKey)
        steps = -coarseSteps;
    else
        return value;

    double next = 0.0;
    if (isLogarithmic (*this))
        next = proportionOfLengthToValue (juce::jlimit (0.0, 1.0, valueToProportionOfLength (value) + steps * fineShareOfTravel));
    else
        next = value + steps * fineStep();

    return juce::jlimit (getMinimum(), getMaximum(), next);
}

juce::Label* KnobSlider::findValueBox() const
{
    // The look creates the box anew with each change of look or text box style.
    for (auto* child : getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
            return box;
    return nullptr;
}

bool KnobSlider::openValueBox (juce::juce_wchar firstCharacter)
{
    auto* box = findValueBox();
    if (box == nullptr || ! isTextBoxEditable() || ! isEnabled())
        return false;

    // The box leaves the focus on itself when its editor goes; the keys belong to the knob. The
    // editor goes while it still handles its last key, so the focus moves after that.
    box->onEditorHide = [safe = juce::Component::SafePointer<KnobSlider> (this)]
    {
        juce::MessageManager::callAsync (
            [safe]
            {
                auto* focused = juce::Component::getCurrentlyFocusedComponent();
                if (safe != nullptr && safe->isShowing() && (focused == nullptr || safe->isParentOf (focused)))
                    safe->grabKeyboardFocus();
            });
    };

    showTextBox();
    auto* field = box->getCurrentTextEditor();
    if (field == nullptr)
        return false;

    if (firstCharacter != 0)
    {
        field->setText (juce::String::charToString (firstCharacter), false);
        field->moveCaretToEnd();
    }
    return true;
}

bool KnobSlider::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    if (! modifiers.isCommandDown() && ! modifiers.isCtrlDown() && ! modifiers.isAltDown())
    {
        const auto character = key.getTextCharacter();
        if (key.getKeyCode() == juce::KeyPress::returnKey && ! modifiers.isShiftDown())
            return openValueBox();
        if (juce::String ("0123456789-+.").containsChar (character) && character != 0)
            return openValueBox (character);
    }

    const int code = key.getKeyCode();
    const bool isSliderKey = ! key.getModifiers().isAnyModifierKeyDown()
                             && (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey
                                 || code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey
                                 || code == juce::KeyPress::pageUpKey || code == juce::KeyPress::pageDownKey
                                 || code == juce::KeyPress::homeKey || code == juce::KeyPress::endKey);
    if (! isSliderKey || ! isEnabled())
        return false;

    // The drag notification makes the attachment begin and end a gesture around the change.
    const double next = valueAfterKey (key);
    if (next != getValue())
    {
        const juce::Slider::ScopedDragNotification gesture (*this);
        setValue (next, juce::sendNotificationSync);
    }
    return true;
}
