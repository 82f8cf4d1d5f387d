#pragma once

#include "EditorAccessibility.h"
#include "EqSection.h"
#include "GateSection.h"
#include "LevelSection.h"
#include "PresetBar.h"
#include "PresetPanel.h"
#include "RestDetector.h"
#include "TunerPanel.h"
#include "TunerTile.h"
#include "VelmoraLook.h"
#include "WindowCanvas.h"
#include "core/parameters/ParameterDefinitions.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class VelmoraProcessor;

// The plug-in window: 1080 x 480, or 1080 x 820 with the tuner panel open. It is made of parts,
// each owning its controls, its painting and its refresh: the preset strip, the five sections of
// the chain row, the tuner panel and the naming panel. The window paints only the backdrop they
// share (and the parts cover most of it); its 30 Hz timer asks each part to refresh, and a part
// repaints only what it shows differently, so a window at rest paints nothing.
class VelmoraEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    static constexpr int windowWidth = 1080;
    static constexpr int closedHeight = 480;
    static constexpr int openHeight = 820;

    explicit VelmoraEditor (VelmoraProcessor& processor, juce::File presetFolder = {});
    ~VelmoraEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusOfChildComponentChanged (FocusChangeType cause) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    // The refresh rate while something on screen moves or may move, and while nothing has changed
    // for a second (meters at their floor, no parameter, preset or reading changing, the tuner
    // and the naming panel closed). Any change brings the full rate back on the next tick.
    static constexpr int activeTickHz = 30, restingTickHz = 10;

    // Opens or closes the tuner panel, resizing the window; also starts or stops the tuner capture.
    // The panel's display starts again from READY either way.
    void setTunerOpen (bool open);
    bool isTunerOpen() const noexcept { return tunerOpen; }

    // The parts, for tools and tests.
    PresetBar& getPresetBar() noexcept { return presetBar; }
    PresetPanel& getPresetPanel() noexcept { return presetPanel; }
    LevelSection& getInputSection() noexcept { return inputSection; }
    GateSection& getGateSection() noexcept { return gateSection; }
    EqSection& getEqSection() noexcept { return eqSection; }
    TunerTile& getTunerTile() noexcept { return tunerTile; }
    LevelSection& getOutputSection() noexcept { return outputSection; }
    TunerPanel& getTunerPanel() noexcept { return tunerPanel; }
    WindowCanvas& getCanvas() noexcept { return canvas; }

    // The titles, order, spoken readouts, announcements and focus ring for keyboard and screen
    // reader users.
    EditorAccessibility& getAccessibility() noexcept { return accessibility; }

    // A knob by its index in the control table.
    Knob& getKnob (int index) noexcept;

private:
    void paintBackdrop (juce::Graphics& g);
    void dimBehindPresetPanel (bool shown);
    void keepWindowOnScreen();

    // Members are destroyed in reverse: the parts, whose attachments go before their controls,
    // then the look they were drawn with.
    VelmoraProcessor& audioProcessor;
    VelmoraLook look;
    WindowCanvas canvas;

    PresetPanel presetPanel;
    PresetBar presetBar;
    LevelSection inputSection;
    GateSection gateSection;
    EqSection eqSection;
    TunerTile tunerTile;
    LevelSection outputSection;
    TunerPanel tunerPanel;

    bool tunerOpen = false;

    // What the window shows that can change without the message thread knowing: the parameters,
    // both meters' levels, the gain reduction and the preset's changed flag.
    static constexpr int numWatchedValues = (int) velmora::numParameters + 4;
    RestDetector<numWatchedValues> rest { activeTickHz };
    bool watchAtRest();
    EditorAccessibility accessibility { *this, audioProcessor };

    // Shows the controls' tooltips after the mouse rests on them; drawn by the window's look.
    static constexpr int tooltipDelayMs = 700;
    juce::TooltipWindow tooltipWindow { this, tooltipDelayMs };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoraEditor)
};
