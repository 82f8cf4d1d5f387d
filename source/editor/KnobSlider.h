#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A knob's slider as the keyboard works it: the arrow keys move it by a fine step, Page Up and
// Page Down by a coarse one (ten fine steps), Home and End to the ends of its range. Return, or
// the first character of a number, opens its value box for typing an exact value: Return there
// sets it, Escape leaves the value as it was, and either way the keys come back to the knob. Each
// key press or typed value is one change gesture for the host, as a drag is. A click gives it the
// keyboard focus too, so the keys then fine-tune the knob just turned.
class KnobSlider : public juce::Slider
{
public:
    KnobSlider();

    bool keyPressed (const juce::KeyPress& key) override;

    // The value one key press moves to from the current value, or the current value when the key
    // is not one of the slider's keys.
    double valueAfterKey (const juce::KeyPress& key);

    // The fine step: a hundredth of the travel, in plain units rounded to 1, 2 or 5 times a power
    // of ten for a linear range (0.5 dB on a 48 dB range, 1 Hz on an 80 Hz one), and a hundredth
    // of the knob's turn for a logarithmic one (a frequency then moves by the same ratio anywhere).
    double fineStep() const;

    // Opens the value box with its text selected, or with the character typed so far.
    bool openValueBox (juce::juce_wchar firstCharacter = 0);

private:
    juce::Label* findValueBox() const;
};
