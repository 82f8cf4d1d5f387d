/*
 * Draws the window's buttons, switches, combo boxes and slider value boxes in one shared style.
 * The constructor fills in the colour table that JUCE's own drawing and the label code look up,
 * while the draw methods mostly take their colours from the palette directly. Buttons, combo boxes
 * and value boxes share drawButtonFace(), and text buttons and value boxes ask isSectionPowered()
 * at paint time whether to appear dimmed. No drawing state is kept between calls.
 */
#include "VelmoraLook.h"

#include "LookPrimitives.h"
#include "Palette.h"
#include "core/compat/JuceCompat.h"

using namespace velmora;

namespace
{
// The tuner button keeps its lit face and accent text whether or not it is toggled on. The match
// is by component ID, so the ID set in TunerTile must stay the same.
bool isAlwaysLit (const juce::Component& c) { return c.getComponentID() == "tunerOpenButton"; }

// The local bounds moved right by dx and made 2 * dx narrower, never negative.
juce::Rectangle<int> textArea (const juce::Component& c, int dx)
{
    // A button 115 wide with dx 4 gets text from x = 4 with width 107. Below 2 * dx the width
    // stops at zero.
    return { dx, 0, juce::jmax (0, c.getWidth() - 2 * dx), c.getHeight() };
}
} // namespace

VelmoraLook::VelmoraLook()
{
    setColour (juce::Slider::textBoxTextColourId, palette::text);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xFF080E12));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xFF485E6B));
    setColour (juce::TextButton::buttonColourId, palette::panel);
    setColour (juce::TextButton::buttonOnColourId, palette::accent.darker (0.7f));
    setColour (juce::TextButton::textColourOffId, palette::text);
    setColour (juce::TextButton::textColourOnId, palette::accent);
    setColour (juce::ToggleButton::textColourId, palette::text);
    setColour (juce::ToggleButton::tickColourId, palette::accent);
    setColour (juce::ComboBox::backgroundColourId, palette::background);
    setColour (juce::ComboBox::textColourId, palette::text);
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xFF587483));
    setColour (juce::PopupMenu::backgroundColourId, palette::panel);
    setColour (juce::PopupMenu::textColourId, palette::text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFF0B483D));
    setColour (juce::PopupMenu::highlightedTextColourId, palette::accent);
    setColour (juce::TextEditor::highlightColourId, palette::accent.withAlpha (0.25f));
}

void VelmoraLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Connected edges are ignored on purpose: every face is fully rounded.
    const bool on = button.getToggleState() || shouldDrawButtonAsDown || isAlwaysLit (button);
    // Insets the face by half a pixel on each side, so that a thin outline is not cut off at the
    // component's edge. A 115 x 45 button gets a face of 114 x 44 at (0.5, 0.5).
    auto bounds = button.getLocalBounds().toFloat().translated (0.5f, 0.5f);
    bounds.setSize (juce::jmax (0.0f, bounds.getWidth() - 1.0f), juce::jmax (0.0f, bounds.getHeight() - 1.0f));
    drawButtonFace (g, bounds, on, shouldDrawButtonAsHighlighted, isSectionPowered (button));
}

void VelmoraLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (compat::makeFont (button.getHeight() > 34 ? 15.0f : 13.0f));

    // An unpowered section overrides the lit state: even a toggled button gets the dimmed text
    // colour there.
    auto colour = palette::unpoweredText;
    if (isSectionPowered (button))
        colour = (button.getToggleState() || isAlwaysLit (button)) ? palette::accent : palette::text;

    // Disabled is separate from unpowered and fades whichever colour was chosen.
    g.setColour (colour.withAlpha (button.isEnabled() ? 1.0f : 0.3f));
    g.drawText (button.getButtonText(), textArea (button, 4), juce::Justification::centred, true);
}

void VelmoraLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                                    bool)
{
    const bool on = button.getToggleState();
    // Centres the 22 pixel high track vertically. In a switch 28 high, top is 3 and the track ends
    // at 25.
    const float top = (float) (button.getHeight() - 22) / 2.0f;

    if (on)
        drawGlow (g, { 24.0f, top + 11.0f }, 29.0f, 0.19f);

    const juce::Rectangle<float> track (2.0f, top, 42.0f, 22.0f);
    g.setColour (juce::Colour (0xFF02090C));
    g.fillRoundedRectangle (track, 11.0f);
    g.setColour (on ? palette::accent : juce::Colour (shouldDrawButtonAsHighlighted ? 0xFF97ADBB : 0xFF506775));
    g.drawRoundedRectangle (track, 11.0f, 1.2f);

    // The knob is 16 wide and the track runs from x = 2 to 44, so both positions leave a gap of 3:
    // off covers 5 to 21, on covers 25 to 41.
    const float kx = on ? 25.0f : 5.0f;
    if (on)
        drawGlow (g, { 33.0f, top + 11.0f }, 14.0f, 0.36f);

    juce::ColourGradient knob (juce::Colour (on ? 0xFFAEFFF0 : 0xFF9CAEB9), kx, top + 2.0f,
                               juce::Colour (on ? 0xFF00CDAE : 0xFF3B515D), kx + 14.0f, top + 20.0f, false);
    knob.addColour (0.48, on ? palette::accent : juce::Colour (0xFF657C8A));
    g.setGradientFill (knob);
    g.fillEllipse (kx, top + 3.0f, 16.0f, 16.0f);
    g.setColour (juce::Colours::white.withAlpha (on ? 0.35f : 0.15f));
    g.drawEllipse (kx + 0.5f, top + 3.5f, 15.0f, 15.0f, 0.7f);

    // Only the switch inside the tuner panel has room for its caption.
    if (button.getComponentID() == "muteSwitch")
    {
        // The caption starts 10 pixels to the right of the track's end at 44.
        g.setColour (palette::text);
        g.setFont (compat::makeFont (13.0f));
        g.drawText (button.getButtonText(), juce::Rectangle<int> (54, 0, juce::jmax (0, button.getWidth() - 54), button.getHeight()),
                    juce::Justification::centredLeft, true);
    }
}

void VelmoraLook::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox&)
{
    // The face is always drawn unlit, unhighlighted and powered, whatever the state of the box.
    drawButtonFace (g, { 0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f }, false, false, true);

    const float w = (float) width;
    const float midY = (float) height / 2.0f;
    juce::Path chevron;
    // The arrow is 8 wide and 4 high and is measured from the right edge, so it keeps its place at
    // any width. At width 200 its points are at x = 180, 184 and 188.
    chevron.startNewSubPath (w - 20.0f, midY - 2.0f);
    chevron.lineTo (w - 16.0f, midY + 2.0f);
    chevron.lineTo (w - 12.0f, midY - 2.0f);
    g.setColour (palette::text);
    g.strokePath (chevron, strokeOf (1.5f));
}

juce::Font VelmoraLook::getComboBoxFont (juce::ComboBox&) { return compat::makeFont (14.0f); }

void VelmoraLook::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Only labels placed directly in a slider get the value box style; others keep JUCE's drawing.
    auto* slider = dynamic_cast<juce::Slider*> (label.getParentComponent());
    if (slider == nullptr)
    {
        LookAndFeel_V4::drawLabel (g, label);
        return;
    }

    // A slider's value box.
    const bool powered = isSectionPowered (*slider);

    // A fully transparent background colour means the box has no face, only its text.
    if (label.findColour (juce::Label::backgroundColourId).getAlpha() != 0)
        drawButtonFace (g, label.getLocalBounds().toFloat(), false, false, powered);

    // During editing the label's text editor shows the text, and drawing it here too would double
    // it.
    if (! label.isBeingEdited())
    {
        g.setFont (label.getFont());
        g.setColour (powered ? label.findColour (juce::Label::textColourId) : palette::unpoweredText);
        g.drawFittedText (label.getText(), textArea (label, 3), label.getJustificationType(), 1);
    }
}

juce::Label* VelmoraLook::createSliderTextBox (juce::Slider& slider)
{
    // The label made by the base class keeps its setup and colours, and only the font is replaced.
    // The calling slider takes ownership of it.
    auto* box = LookAndFeel_V4::createSliderTextBox (slider);
    box->setFont (compat::makeFont (16.0f));
    return box;
}
