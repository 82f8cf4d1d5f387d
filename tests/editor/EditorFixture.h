#pragma once

#include "editor/ControlTable.h"
#include "editor/VelmoraEditor.h"
#include "processor/VelmoraProcessor.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// The component and its children painted over the window's background colour, so that translucent
// glows count as what the user sees.
inline juce::Image snapshot (juce::Component& c)
{
    juce::Image image (juce::Image::RGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xFF060C0F));
    c.paintEntireComponent (g, true);
    return image;
}

// A processor with its editor, and helpers to look at what the editor draws.
class EditorTest : public testing::Test
{
protected:
    VelmoraProcessor processor;
    std::unique_ptr<VelmoraEditor> editor = std::make_unique<VelmoraEditor> (processor);

    // Host-side change, as automation would make it.
    void setPlain (const juce::String& id, float value) { testutil::setPlain (processor, id, value); }
    float plain (const juce::String& id) { return testutil::plainValue (processor, id); }

    juce::Image render() { return snapshot (*editor); }
    static juce::Image render (juce::Component& c) { return snapshot (c); }

    juce::Slider& slider (int index) { return editor->getKnob (index).slider; }
    juce::Label& sliderLabel (int index) { return editor->getKnob (index).label; }

    GateSection& gate() { return editor->getGateSection(); }
    EqSection& eq() { return editor->getEqSection(); }
    TunerTile& tile() { return editor->getTunerTile(); }
    TunerPanel& tunerPanel() { return editor->getTunerPanel(); }
    LevelMeter& inputMeter() { return editor->getInputSection().meter; }
    LevelMeter& outputMeter() { return editor->getOutputSection().meter; }
    PresetBar& presetBar() { return editor->getPresetBar(); }
};

// The window's controls: every button, slider, caption, box and field in it, and its tooltip
// window, found by walking the component tree (a control's own inner parts are not counted).
inline std::vector<juce::Component*> controlsOf (juce::Component& window)
{
    std::vector<juce::Component*> found;
    std::function<void (juce::Component&)> walk = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            const bool isControl = dynamic_cast<juce::Button*> (child) != nullptr || dynamic_cast<juce::Slider*> (child) != nullptr
                                   || dynamic_cast<juce::Label*> (child) != nullptr || dynamic_cast<juce::ComboBox*> (child) != nullptr
                                   || dynamic_cast<juce::TextEditor*> (child) != nullptr
                                   || dynamic_cast<juce::TooltipWindow*> (child) != nullptr;
            if (isControl)
                found.push_back (child);
            else
                walk (*child);
        }
    };
    walk (window);
    return found;
}

// Whether the component and every parent up to the window are visible.
inline bool isShownIn (const juce::Component& c, const juce::Component& window)
{
    for (auto* p = &c; p != nullptr && p != &window; p = p->getParentComponent())
        if (! p->isVisible())
            return false;
    return true;
}

inline juce::Rectangle<int> boundsIn (const juce::Component& window, const juce::Component& c)
{
    return window.getLocalArea (c.getParentComponent(), c.getBounds());
}

namespace pixels
{
inline int maxChannel (juce::Colour c) { return juce::jmax (c.getRed(), c.getGreen(), c.getBlue()); }

// Number of pixels in the area that satisfy the test.
inline int count (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& test)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test (image.getPixelAt (x, y)))
                ++n;
    return n;
}

inline int brightest (const juce::Image& image, juce::Rectangle<int> area)
{
    int best = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = juce::jmax (best, maxChannel (image.getPixelAt (x, y)));
    return best;
}

// The teal accent at or near full strength: strong green and blue, little red.
inline bool isAccent (juce::Colour c) { return c.getGreen() > 170 && c.getBlue() > 140 && c.getRed() < 110; }
inline bool isYellow (juce::Colour c) { return c.getRed() > 180 && c.getGreen() > 170 && c.getBlue() < 170; }
inline bool isRed (juce::Colour c) { return c.getRed() > 190 && c.getGreen() < 140 && c.getBlue() < 120; }
inline bool isUnlitSegment (juce::Colour c) { return maxChannel (c) < 90 && ! isAccent (c); }
} // namespace pixels

// Records the change gestures and value changes a host would see.
struct HostListener : juce::AudioProcessorListener
{
    struct Event
    {
        char kind; // 'b' begin, 'v' value, 'e' end
        int index;
    };
    std::vector<Event> events;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.push_back ({ 'v', index }); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ({ 'b', index }); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ({ 'e', index }); }

    // The events for one parameter as a string such as "bvve".
    std::string sequenceFor (int index) const
    {
        std::string s;
        for (const auto& e : events)
            if (e.index == index)
                s += e.kind;
        return s;
    }
};

inline int parameterIndex (VelmoraProcessor& p, const juce::String& id)
{
    return p.parameters.getParameter (id)->getParameterIndex();
}

// A mouse event on the component at its centre, with the given modifiers.
inline juce::MouseEvent mouseEventOn (juce::Component& c, juce::ModifierKeys mods, juce::Point<float> position, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f, 0.0f, 0.0f,
                             0.0f, &c, &c, now, position, now, clicks, false);
}

// What a click does to a button, without a real mouse: toggling buttons flip and notify, the others
// run their click handler.
inline void click (juce::Button& b)
{
    if (b.getClickingTogglesState())
        b.setToggleState (! b.getToggleState(), juce::sendNotificationSync);
    else if (b.onClick)
        b.onClick();
}
