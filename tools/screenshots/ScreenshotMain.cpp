// velmora_screenshots <folder>
// Renders the editor in its main states to PNG files in the folder, without a display.

#include "editor/VelmoraEditor.h"
#include "processor/VelmoraProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <iostream>

namespace
{
void setPlain (VelmoraProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// A plausible moment of playing: both meters moving, the gate reducing a little.
void showSignal (VelmoraProcessor& p, VelmoraEditor& editor)
{
    p.publishMeters (0.42f, 0.56f, 3.4f);
    editor.timerCallback();
}

// A held A2 a few cents sharp, as the tuner thread would publish it, seen over a few refresh
// ticks so that the strobe has drifted off its rest position.
void showTuning (VelmoraProcessor& p, VelmoraEditor& editor)
{
    constexpr double nowMs = 60000.0;
    auto& worker = p.getTunerWorker();
    worker.setClock ([] { return nowMs; });
    worker.publishReading ({ (float) (110.0 * std::pow (2.0, 3.4 / 1200.0)), 0.97f, nowMs - 20.0 });

    editor.setTunerOpen (true);
    for (int tick = 0; tick < 40; ++tick)
        editor.timerCallback();
    showSignal (p, editor);
}

bool writePng (VelmoraEditor& editor, const juce::File& file)
{
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: velmora_screenshots <output folder>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInit;
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    VelmoraProcessor processor;
    bool ok = true;
    const auto shoot = [&] (const char* name, const std::function<void (VelmoraEditor&)>& setUp)
    {
        VelmoraEditor editor (processor, folder.getChildFile ("presets"));
        setUp (editor);
        const auto file = folder.getChildFile (name);
        const bool written = writePng (editor, file);
        std::cout << (written ? "wrote " : "FAILED ") << file.getFullPathName() << "\n";
        ok = ok && written;
    };

    shoot ("editor-default.png", [&] (VelmoraEditor& e) { showSignal (processor, e); });
    shoot ("editor-tuner-open.png", [&] (VelmoraEditor& e) { showTuning (processor, e); });
    shoot ("editor-tuner-needle.png", [&] (VelmoraEditor& e)
    {
        setPlain (processor, "tunerMode", 1.0f);
        showTuning (processor, e);
    });
    setPlain (processor, "tunerMode", 0.0f);
    shoot ("editor-bypassed.png", [&] (VelmoraEditor& e)
    {
        setPlain (processor, "gateOn", 0.0f);
        setPlain (processor, "eqOn", 0.0f);
        showSignal (processor, e);
    });

    return ok ? 0 : 1;
}
