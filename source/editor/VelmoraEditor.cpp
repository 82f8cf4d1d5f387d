#include "VelmoraEditor.h"

#include "ControlTable.h"
#include "ControlTraverser.h"
#include "ScreenPlacement.h"
#include "WindowPainting.h"
#include "processor/VelmoraProcessor.h"

namespace
{
constexpr float dimmedAlpha = 0.25f;
} // namespace

VelmoraEditor::VelmoraEditor (VelmoraProcessor& processor, juce::File presetFolder)
    : juce::AudioProcessorEditor (processor),
      audioProcessor (processor),
      canvas (*this, [this] (juce::Graphics& g) { paintBackdrop (g); }),
      presetBar (processor.getPresetManager(), presetPanel, std::move (presetFolder)),
      inputSection (canvas, processor, LevelSection::Side::input),
      gateSection (canvas, processor),
      eqSection (canvas, processor),
      tunerTile (canvas, processor),
      outputSection (canvas, processor, LevelSection::Side::output),
      tunerPanel (canvas, processor)
{
    setOpaque (true);

    for (auto* part : std::initializer_list<juce::Component*> { &presetBar, &inputSection, &gateSection, &eqSection,
                                                                &tunerTile, &outputSection })
        addAndMakeVisible (part);
    addChildComponent (tunerPanel);
    addChildComponent (presetPanel);

    // Set once every control is inside the window, so that all of them take it up.
    setLookAndFeel (&look);

    tunerTile.onToggleTuner = [this] { setTunerOpen (! tunerOpen); };
    tunerPanel.onClose = [this] { setTunerOpen (false); };
    presetPanel.onShownChanged = [this] (bool shown) { dimBehindPresetPanel (shown); };

    setSize (windowWidth, closedHeight);
    setTunerOpen (false);

    // One tick now, so the first frame already shows the badges and section states.
    timerCallback();
    startTimerHz (activeTickHz);
}

VelmoraEditor::~VelmoraEditor()
{
    stopTimer();
    // Closing the window ends tuning, and with it the tuner's output mute.
    audioProcessor.setTunerOpen (false);
    setLookAndFeel (nullptr);
}

Knob& VelmoraEditor::getKnob (int index) noexcept
{
    using namespace velmora::controls;
    switch (index)
    {
        case inputTrim: return inputSection.knob;
        case threshold: return gateSection.threshold;
        case speed: return gateSection.speed;
        case lowCut: return eqSection.lowCut;
        case midFreq: return eqSection.midFreq;
        case highCut: return eqSection.highCut;
        case outputLevel: return outputSection.knob;
        case midGain: return eqSection.midGain;
        default: return tunerPanel.reference;
    }
}

void VelmoraEditor::resized()
{
    presetBar.setBounds (PresetBar::getWindowBounds());
    for (auto* section : std::initializer_list<ChainSection*> { &inputSection, &gateSection, &eqSection, &tunerTile,
                                                                &outputSection })
        section->setBounds (section->getWindowBounds());
    tunerPanel.setBounds (TunerPanel::getWindowBounds());
    presetPanel.setBounds (285, 135, 510, 245);

    canvas.setSize (getWidth(), getHeight());
    accessibility.placeReadouts();
}

void VelmoraEditor::setTunerOpen (bool open)
{
    const bool focusWasInPanel = tunerPanel.hasKeyboardFocus (true);
    tunerOpen = open;
    audioProcessor.setTunerOpen (open);

    tunerTile.showOpen (open);
    tunerPanel.setOpen (open);
    setSize (windowWidth, open ? openHeight : closedHeight);
    if (open)
        keepWindowOnScreen();
    accessibility.tunerOpenChanged (open, focusWasInPanel);
}

// The open panel makes the window taller downwards; near the bottom of the screen the window moves
// up instead of hanging off it. Only an application's own window (the Standalone's) is the
// editor's to move: a host places its plug-in windows itself.
void VelmoraEditor::keepWindowOnScreen()
{
    auto* window = dynamic_cast<juce::TopLevelWindow*> (getTopLevelComponent());
    if (window == nullptr || ! window->isOnDesktop())
        return;

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds()))
        velmora::keepOnScreen (*window, display->userArea);
}

void VelmoraEditor::timerCallback()
{
    const bool slow = getTimerInterval() == 1000 / restingTickHz;

    inputSection.refresh();
    gateSection.refresh();
    eqSection.refresh();
    tunerTile.showOpen (tunerOpen);
    outputSection.refresh();
    tunerPanel.refresh();
    presetBar.refresh (slow ? activeTickHz / restingTickHz : 1);
    accessibility.refresh();

    const int hz = watchAtRest() ? restingTickHz : activeTickHz;
    if (getTimerInterval() != 1000 / hz)
        startTimerHz (hz);
}

bool VelmoraEditor::watchAtRest()
{
    std::array<float, numWatchedValues> values {};
    const auto n = velmora::numParameters;
    for (size_t i = 0; i < n; ++i)
        values[i] = audioProcessor.getRawValue ((velmora::Param) i);
    values[n] = inputSection.meter.getShownDb();
    values[n + 1] = outputSection.meter.getShownDb();
    values[n + 2] = audioProcessor.getGainReductionDb();
    values[n + 3] = audioProcessor.getPresetManager().isPresetDirty() ? 1.0f : 0.0f;

    const bool atRest = rest.update (values);
    if (tunerOpen || presetPanel.isVisible())
    {
        rest.wake();
        return false;
    }
    return atRest;
}

bool VelmoraEditor::keyPressed (const juce::KeyPress& key) { return accessibility.keyPressed (key); }

void VelmoraEditor::focusOfChildComponentChanged (FocusChangeType cause) { accessibility.focusChanged (cause); }

std::unique_ptr<juce::ComponentTraverser> VelmoraEditor::createKeyboardFocusTraverser()
{
    return std::make_unique<ControlTraverser> (*this);
}

void VelmoraEditor::paint (juce::Graphics& g)
{
    canvas.drawBackdrop (g);
    canvas.drawShade (g);
}

// Everything that changes only with the window's size or a section's state, in the order it is
// painted. Each part draws inside its own bounds only, so the parts' order among themselves does
// not matter.
void VelmoraEditor::paintBackdrop (juce::Graphics& g)
{
    velmora::paintWindowBackground (g, getLocalBounds());
    velmora::paintHeader (g);

    const auto paintPart = [&g] (WindowPart& part)
    {
        if (part.isVisible() && g.clipRegionIntersects (part.getBounds()))
            part.paintBackdrop (g);
    };

    for (auto* section : std::initializer_list<WindowPart*> { &inputSection, &gateSection, &eqSection, &tunerTile,
                                                              &outputSection })
        paintPart (*section);
    velmora::paintChainMarks (g);
    paintPart (tunerPanel);
}

// While the naming panel is shown, every other control is disabled and drawn faded over the
// shaded window.
void VelmoraEditor::dimBehindPresetPanel (bool shown)
{
    const auto dim = [shown] (juce::Component& c)
    {
        c.setEnabled (! shown);
        c.setAlpha (shown ? dimmedAlpha : 1.0f);
    };

    dim (tooltipWindow);
    for (auto* part : std::initializer_list<juce::Component*> { &presetBar, &inputSection, &gateSection, &eqSection,
                                                                &tunerTile, &outputSection, &tunerPanel })
        for (auto* control : part->getChildren())
            if (dynamic_cast<WindowPart*> (control) == nullptr)
                dim (*control);

    canvas.setShade (shown ? std::optional<juce::Rectangle<int>> (presetPanel.getBounds()) : std::nullopt);
    repaint();

    if (! shown)
        presetBar.refreshList (false);
}
