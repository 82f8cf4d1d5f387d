#pragma once

#include "FocusKeeper.h"
#include "FocusRing.h"
#include "ScreenReader.h"
#include "SpokenReadout.h"
#include "TunerSpeech.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VelmoraEditor;
class VelmoraProcessor;

// What the window offers beyond its look, for the keyboard and for screen readers: the controls'
// accessible titles and their order (the preset strip, the chain left to right, the tuner panel),
// the spoken readouts of the meters, the gain reduction and the tuner, the tuner's announcements,
// the focus ring, and the window's own keys (Escape closes the naming panel or the tuner panel,
// Space presses the focused button). The window owns one and tells it about ticks, focus
// changes, keys it was not asked for and the tuner panel opening or closing.
class EditorAccessibility
{
public:
    EditorAccessibility (VelmoraEditor& editor, VelmoraProcessor& processor);

    // Puts the spoken readouts over what they read; after the window has placed its parts.
    void placeReadouts();

    // One refresh tick: while the tuner is open, says what changed about the note, if anything.
    void refresh();

    void tunerOpenChanged (bool open, bool focusWasInPanel);
    void focusChanged (juce::Component::FocusChangeType cause) { focusRing.focusChanged (cause); }
    bool keyPressed (const juce::KeyPress& key);

    // Where the tuner's announcements go; the screen reader unless a test listens instead.
    velmora::Announce announce = velmora::announceToScreenReader;

    SpokenReadout inputPeak, gainReduction, outputPeak, tunerReading;
    FocusRing focusRing;
    FocusKeeper focusKeeper;

private:
    void describeControls();
    void orderControls();

    VelmoraEditor& editor;
    VelmoraProcessor& processor;
    velmora::speech::TunerAnnouncer tunerAnnouncer;
};
