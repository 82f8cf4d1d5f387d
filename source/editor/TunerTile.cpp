/*
 * Lays out and paints the tuner section, and links its mute switch to the tunerMute parameter. A
 * click on the button only calls onToggleTuner; the owner then reports the panel's real state
 * through showOpen(), which updates the button and the backdrop. Positions are given in window
 * coordinates.
 */
#include "TunerTile.h"

#include "Icons.h"
#include "LookPrimitives.h"
#include "Palette.h"
#include "SectionPainting.h"
#include "processor/VelmoraProcessor.h"

using namespace velmora;

TunerTile::TunerTile (WindowCanvas& c, VelmoraProcessor& processor)
    : ChainSection (c, { 785, 96, 135, 319 }),
      muteAttachment (processor.parameters, idOf (Param::tunerMute), tileMuteSwitch)
{
    addAndMakeVisible (tileMuteSwitch);
    addAndMakeVisible (tunerOpenButton);

    tunerOpenButton.setComponentID ("tunerOpenButton");
    tileMuteSwitch.setComponentID ("tileMuteSwitch");
    tileMuteSwitch.setTooltip ("Mute output while the tuner is open. This preference is saved with presets.");

    tunerOpenButton.onClick = [this]
    {
        if (onToggleTuner != nullptr)
            onToggleTuner();
    };
}

void TunerTile::resized()
{
    placeInWindow (tunerOpenButton, { 795, 193, 115, 45 });
    placeInWindow (tileMuteSwitch, { 828, 350, 48, 28 });
}

void TunerTile::showOpen (bool open)
{
    tunerOpenButton.setButtonText (open ? "Close tuner" : "Open tuner");
    // Notifying here would count as a click and run onToggleTuner again.
    tunerOpenButton.setToggleState (open, juce::dontSendNotification);

    // The editor calls this on every timer tick, so the backdrop is redrawn only on a change.
    // shownOpen starts empty, which equals neither true nor false, so the first call redraws as
    // well.
    if (shownOpen != open)
    {
        shownOpen = open;
        redrawBackdrop();
    }
}

void TunerTile::paintBackdrop (juce::Graphics& g)
{
    const auto centred = juce::Justification::centred;

    paintPanel (g, true);
    drawInsetBox (g, { 795.0f, 158.0f, 115.0f, 245.0f }, true);
    drawText (g, "TUNER", { 824, 108, 86, 29 }, 16.0f, palette::text, juce::Justification::centredLeft, true);
    g.setColour (palette::text);
    g.strokePath (icons::tuner(), strokeOf (1.6f));

    // Until showOpen() has run there is no state yet, and the tile is drawn as closed.
    if (shownOpen.value_or (false))
        drawGlow (g, { 852.0f, 218.0f }, 55.0f, 0.1f);

    drawText (g, "Chromatic", { 795, 252, 115, 20 }, 12.0f, palette::muted, centred);
    drawText (g, "Guitar / Bass", { 795, 273, 115, 20 }, 12.0f, palette::muted, centred);
    drawText (g, "Mute Output", { 795, 311, 115, 22 }, 13.0f, palette::text, centred);
    drawText (g, "while tuning", { 795, 332, 115, 18 }, 11.0f, palette::muted, centred);
}
