#include "TunerPanel.h"

#include "ControlTable.h"
#include "LookPrimitives.h"
#include "Palette.h"
#include "SectionPainting.h"
#include "TunerPanelPainting.h"
#include "processor/VelmoraProcessor.h"

using namespace velmora;

namespace
{
// Window areas of what the panel shows, with a margin for glyphs and glows at their edges. Their
// left and right edges cut no more than one anti-aliased shape.
const juce::Rectangle<int> statusArea { 733, 468, 202, 24 };
const juce::Rectangle<int> noteArea { 436, 502, 206, 56 };
const juce::Rectangle<int> centsArea { 436, 554, 206, 28 };
// The well's outline straddles its edges; the area holds all of it, so a repaint never cuts it.
const juce::Rectangle<int> wellArea { 44, 584, 992, 153 };
const juce::Rectangle<int> noteRowArea { 205, 737, 672, 38 };

} // namespace

TunerPanel::TunerPanel (WindowCanvas& c, VelmoraProcessor& p)
    : WindowPart (c),
      reference (p, controls::reference),
      processor (p),
      muteAttachment (p.parameters, idOf (Param::tunerMute), muteSwitch)
{
    setOpaque (true);

    for (auto* child : std::initializer_list<juce::Component*> { &reference.slider, &reference.label, &muteSwitch,
                                                                 &tunerCloseButton, &strobeButton, &needleButton })
        addAndMakeVisible (child);

    muteSwitch.setComponentID ("muteSwitch");
    const auto& range = definitionOf (Param::reference);
    reference.slider.setTooltip ("Reference for A4: " + juce::String (range.minimum, 0) + " to " + juce::String (range.maximum, 0)
                                 + " Hz. Double-click resets to " + juce::String (range.defaultValue, 0) + " Hz.");

    tunerCloseButton.onClick = [this]
    {
        if (onClose != nullptr)
            onClose();
    };
    strobeButton.onClick = [this] { processor.setParameterFromUi (Param::tunerMode, 0.0f); };
    needleButton.onClick = [this] { processor.setParameterFromUi (Param::tunerMode, 1.0f); };
    strobeButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    needleButton.setConnectedEdges (juce::Button::ConnectedOnLeft);

    setVisible (false);
}

void TunerPanel::resized()
{
    placeInWindow (tunerCloseButton, { 958, 465, 80, 28 });
    placeInWindow (muteSwitch, { 594, 780, 282, 30 });
    placeInWindow (strobeButton, { 882, 780, 76, 30 });
    placeInWindow (needleButton, { 960, 780, 76, 30 });
    placeInWindow (reference.label, { 45, 778, 116, 30 });
    placeInWindow (reference.slider, { 165, 782, 190, 26 });
}

void TunerPanel::setOpen (bool open)
{
    display = {};
    shown = shownNow();
    setVisible (open);
    repaint();
}

void TunerPanel::refresh()
{
    const bool strobe = ! needleShown();
    strobeButton.setToggleState (strobe, juce::dontSendNotification);
    needleButton.setToggleState (! strobe, juce::dontSendNotification);

    if (! isVisible())
        return;

    // The reading is taken before the clock, so a fresh time stamp never lies in the future.
    auto& worker = processor.getTunerWorker();
    const auto reading = worker.latestReading();
    updateTunerDisplay (display, reading, processor.getFiniteValue (Param::reference), worker.now());

    auto now = shownNow();
    repaintChanges (shown, now);
    shown = std::move (now);
}

bool TunerPanel::needleShown() const noexcept { return processor.getRawValue (Param::tunerMode) >= 0.5f; }

TunerPanel::Shown TunerPanel::shownNow() const
{
    Shown s;
    s.status = statusText (display);
    s.note = noteText (display);
    s.cents = centsText (display);
    s.litClass = display.lastNote >= 0 ? display.lastNote % 12 : -1;
    s.tracking = display.tracking;
    s.needle = needleShown();
    s.strobePhase = display.strobePhase;
    s.needleX = needleX (display.cents);
    return s;
}

void TunerPanel::repaintChanges (const Shown& before, const Shown& after)
{
    // Everything that shows the reading fades with tracking.
    if (after.tracking != before.tracking || after.needle != before.needle)
    {
        repaint();
        return;
    }

    if (after.status != before.status)
        repaintWindowArea (statusArea);
    if (after.note != before.note)
        repaintWindowArea (noteArea);
    if (after.cents != before.cents)
        repaintWindowArea (centsArea);
    if (after.litClass != before.litClass)
        repaintWindowArea (noteRowArea);

    // The whole well, even for the needle: a narrower area would cut the long lines and glows
    // drawn under the needle, and a cut edge comes out a shade off the full drawing.
    const bool displayMoved = after.needle ? after.needleX != before.needleX : after.strobePhase != before.strobePhase;
    if (displayMoved)
        repaintWindowArea (wellArea);
}

void TunerPanel::paintBackdrop (juce::Graphics& g)
{
    drawSectionPanel (g, { 20.0f, 455.0f, 1040.0f, 360.0f }, 8.0f, true);
    drawText (g, "CHROMATIC TUNER", { 43, 465, 530, 28 }, 15.0f, palette::text, juce::Justification::centredLeft, true);
}

void TunerPanel::paintLive (juce::Graphics& g) { paintTunerPanel (g, display, needleShown()); }
