#pragma once

#include "EditorFixture.h"
#include "core/compat/JuceCompat.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A window "on the desktop" without a display: a peer that draws nowhere but has a handle and
// always holds the keyboard focus. A component inside it is showing, so it can take keyboard focus
// and has an accessibility handler, as in a host's window.
class HeadlessPeer : public juce::ComponentPeer
{
public:
    HeadlessPeer (juce::Component& c, int styleFlags) : juce::ComponentPeer (c, styleFlags) {}

    void* getNativeHandle() const override { return const_cast<HeadlessPeer*> (this); }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
#if JUCE_MAJOR_VERSION >= 8
    bool isShowing() const override { return true; }
#endif
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    bool isFocused() const override { return true; }
    void grabFocus() override {}
    void repaint (const juce::Rectangle<int>&) override {}
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return {}; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

private:
    juce::Rectangle<int> bounds;
};

// The host's window around a plug-in's editor, put on the headless desktop. It has room for the
// editor's open size. A host's window takes no keyboard focus itself; an application's window
// (as the Standalone's is) does, and it has buttons of its own beside the editor.
class HeadlessWindow : public juce::Component
{
public:
    enum class Kind
    {
        host,
        application
    };

    explicit HeadlessWindow (juce::Component& content, Kind kind = Kind::host)
    {
        constexpr int titleBarHeight = 24;
        setSize (1080, 820 + (kind == Kind::application ? titleBarHeight : 0));
        if (kind == Kind::application)
        {
            setWantsKeyboardFocus (true);
            ownButton.setBounds (8, 0, 60, 20);
            addAndMakeVisible (ownButton);
            content.setTopLeftPosition (0, titleBarHeight);
        }
        addAndMakeVisible (content);
        addToDesktop (0);
        setVisible (true);
    }

    juce::TextButton ownButton { "Options" };

    ~HeadlessWindow() override
    {
        removeFromDesktop();
        removeAllChildren();
    }

private:
    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override { return new HeadlessPeer (*this, styleFlags); }
};

// An editor in a window on the headless desktop, worked with the keyboard and the mouse as a
// user would: key presses and clicks go through the window's peer, as the system delivers them.
class EditorOnDesktopTest : public EditorTest
{
protected:
    std::unique_ptr<HeadlessWindow> window = std::make_unique<HeadlessWindow> (*editor);

    void TearDown() override { window.reset(); }

    // Delivers what a key press or a click posted for later (a button pressed from the keyboard
    // clicks through the message queue).
    static void deliverMessages() { velmora::compat::deliverPendingMessages(); }

    bool press (const juce::KeyPress& key)
    {
        const bool used = window->getPeer()->handleKeyPress (key);
        deliverMessages();
        return used;
    }

    bool press (int keyCode, juce::ModifierKeys modifiers = {}) { return press (juce::KeyPress (keyCode, modifiers, 0)); }

    // A left click at a point of the editor.
    void clickAt (juce::Point<int> position)
    {
        auto* peer = window->getPeer();
        const auto at = window->getLocalPoint (editor.get(), position).toFloat();
        const auto time = juce::Time::currentTimeMillis();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys::leftButtonModifier,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time + 10);
        deliverMessages();
    }

    void clickOn (juce::Component& c) { clickAt (boundsIn (*editor, c).getCentre()); }

    static juce::Component* focused() { return juce::Component::getCurrentlyFocusedComponent(); }

    // What a screen reader calls the component.
    static juce::String titleOf (juce::Component* c)
    {
        if (c == nullptr)
            return "(none)";
        auto* handler = c->getAccessibilityHandler();
        return handler != nullptr ? handler->getTitle() : "(no handler)";
    }
};
