#pragma once

#include "WindowPart.h"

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

    const juce::Rectangle<int> panel;
};
