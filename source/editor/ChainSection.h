#pragma once

#include "WindowPart.h"

#include <initializer_list>
#include <optional>

struct Knob;

// One of the five sections of the signal-chain row: a raised panel with a rule under its caption.
// The part covers the panel and its shadow, which reaches 2 pixels left and right and 6 below;
// the sections sit 10 pixels apart, so no two parts overlap.
class ChainSection : public WindowPart
{
public:
    // The part's bounds in the window.
    juce::Rectangle<int> getWindowBounds() const noexcept;

protected:
    ChainSection (WindowCanvas& canvas, juce::Rectangle<int> panel);

    // The panel, drawn unpowered (darker) while the section is bypassed, and its caption rule.
    void paintPanel (juce::Graphics& g, bool powered) const;

    // Shows the section powered or bypassed when that changes: its knobs and buttons dimmed or
    // not, and its backdrop drawn again.
    void showPowered (bool powered, std::initializer_list<Knob*> knobs, std::initializer_list<juce::Component*> buttons);
    bool isShownPowered() const noexcept { return shownPowered.value_or (true); }

    const juce::Rectangle<int> panel;

private:
    std::optional<bool> shownPowered;
};
