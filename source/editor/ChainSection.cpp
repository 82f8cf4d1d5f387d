/*
 * Lays out and paints the frame of a section, and passes a change of power state on to its knobs,
 * buttons and backdrop.
 */
#include "ChainSection.h"

#include "Knob.h"
#include "LookPrimitives.h"
#include "SectionPainting.h"

ChainSection::ChainSection (WindowCanvas& c, juce::Rectangle<int> p) : WindowPart (c), panel (p)
{
    setOpaque (true);
}

juce::Rectangle<int> ChainSection::getWindowBounds() const noexcept
{
    return { panel.getX() - 2, panel.getY(), panel.getWidth() + 4, panel.getHeight() + 6 };
}

void ChainSection::paintPanel (juce::Graphics& g, bool powered) const
{
    velmora::drawSectionPanel (g, panel.toFloat(), 8.0f, powered);
    g.setColour (juce::Colour (0xFF263943));
    g.fillRect (panel.getX() + 10, 145, panel.getWidth() - 20, 1);
}

void ChainSection::showPowered (bool powered, std::initializer_list<Knob*> knobs, std::initializer_list<juce::Component*> buttons)
{
    // shownPowered starts empty, which equals neither true nor false, so the first call goes
    // through even for true; after that a repeated state costs no repaint.
    if (shownPowered == powered)
        return;

    shownPowered = powered;
    for (auto* knob : knobs)
        knob->setPowered (powered);
    for (auto* button : buttons)
        velmora::setSectionPowered (*button, powered);
    redrawBackdrop();
}
