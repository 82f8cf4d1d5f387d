// Measures what the built VST3 costs at rest, the way a user sees it in a host: the plug-in
// loaded through JUCE's VST3 hosting, silence played through it in real time on its own thread,
// its editor shown in a window (or no window, or an empty window of the editor's size, for what
// the host and its window cost without the editor), and each thread's CPU time read
// from the system over the measured seconds.
//
//   editor_rest_cpu [--seconds N] [--no-editor | --empty-window] [bundle]
//
// Prints one line per thread with its share of one core and how often it wakes up. It needs a display (Xvfb will do). The
// per-thread times come from /proc, so the measurement runs on Linux only.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "core/compat/JuceCompat.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <sstream>
#include <thread>

#include <X11/Xlib.h>
#include <dirent.h>
#include <unistd.h>

namespace
{
struct ThreadTimes
{
    std::string name;
    long long cpuNanoseconds = 0;
    long long wakeUps = 0;
};

std::string readWhole (const std::string& path)
{
    std::ifstream file (path);
    return { std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char>() };
}

// Every thread of this process: its name, the time it has run (the scheduler's count, in
// nanoseconds) and how often it has gone to sleep of its own accord, by thread id.
std::map<int, ThreadTimes> readThreadTimes()
{
    std::map<int, ThreadTimes> times;
    auto* tasks = opendir ("/proc/self/task");
    if (tasks == nullptr)
        return times;
    while (const auto* entry = readdir (tasks))
    {
        const auto tid = std::atoi (entry->d_name);
        if (tid <= 0)
            continue;
        const auto folder = "/proc/self/task/" + std::string (entry->d_name);
        auto name = readWhole (folder + "/comm");
        while (! name.empty() && name.back() == '\n')
            name.pop_back();

        ThreadTimes thread { name };
        std::istringstream (readWhole (folder + "/schedstat")) >> thread.cpuNanoseconds;
        std::istringstream status (readWhole (folder + "/status"));
        for (std::string line; std::getline (status, line);)
            if (line.rfind ("voluntary_ctxt_switches:", 0) == 0)
                thread.wakeUps = std::atoll (line.c_str() + line.find (':') + 1);
        times[tid] = thread;
    }
    closedir (tasks);
    return times;
}

// JUCE asks Xvfb, which runs no window manager, for properties it does not have; such errors
// would end the process in Xlib's default handler.
int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

// Plays silence through the plug-in at the pace an audio device would, 512 frames at 48 kHz.
class SilencePlayer : private juce::Thread
{
public:
    explicit SilencePlayer (juce::AudioPluginInstance& pluginToPlay)
        : juce::Thread ("audio (silence)"), plugin (pluginToPlay)
    {
        startThread();
    }

    ~SilencePlayer() override { stopThread (1000); }

private:
    void run() override
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::microseconds (blockSize * 1000000LL / 48000);
        auto next = std::chrono::steady_clock::now();
        while (! threadShouldExit())
        {
            buffer.clear();
            plugin.processBlock (buffer, midi);
            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    static constexpr int blockSize = 512;
    juce::AudioPluginInstance& plugin;
};

class EditorWindow : public juce::DocumentWindow
{
public:
    explicit EditorWindow (juce::Component* content)
        : juce::DocumentWindow ("Velmora", juce::Colours::black, 0, true)
    {
        setUsingNativeTitleBar (true);
        setContentOwned (content, true);
        setVisible (true);
    }
};

// Lets the editor settle into its resting rate, reads every thread's time, reads it again the
// measured seconds later and stops the message loop (which runs once: stopped, it stays stopped).
class Measurement : private juce::Timer
{
public:
    explicit Measurement (int secondsToMeasure) : seconds (secondsToMeasure) { startTimer (settleMilliseconds); }

    std::map<int, ThreadTimes> before, after;

private:
    void timerCallback() override
    {
        if (before.empty())
        {
            before = readThreadTimes();
            startTimer (seconds * 1000);
            return;
        }
        stopTimer();
        after = readThreadTimes();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    static constexpr int settleMilliseconds = 3000;
    const int seconds;
};
} // namespace

int main (int argc, char** argv)
{
    int seconds = 30;
    enum class Shown { nothing, emptyWindow, editor } shown = Shown::editor;
    juce::String bundle = VELMORA_VST3_PLUGIN_FILE;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--seconds" && i + 1 < argc)
            seconds = juce::jmax (1, juce::String (argv[++i]).getIntValue());
        else if (arg == "--no-editor")
            shown = Shown::nothing;
        else if (arg == "--empty-window")
            shown = Shown::emptyWindow;
        else
            bundle = arg;
    }

    XInitThreads();
    XSetErrorHandler (ignoreXErrors);
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::AudioPluginFormatManager formats;
    velmora::compat::addDefaultFormats (formats);

    juce::OwnedArray<juce::PluginDescription> found;
    for (int i = 0; i < formats.getNumFormats(); ++i)
        if (auto* vst3 = dynamic_cast<juce::VST3PluginFormat*> (formats.getFormat (i)))
            vst3->findAllTypesForFile (found, bundle);
    if (found.isEmpty())
    {
        std::fprintf (stderr, "no VST3 plug-in in %s\n", bundle.toRawUTF8());
        return 1;
    }

    juce::String error;
    auto plugin = formats.createPluginInstance (*found[0], 48000.0, 512, error);
    if (plugin == nullptr)
    {
        std::fprintf (stderr, "could not load the plug-in: %s\n", error.toRawUTF8());
        return 1;
    }
    plugin->setPlayConfigDetails (2, 2, 48000.0, 512);
    plugin->prepareToPlay (48000.0, 512);

    std::unique_ptr<EditorWindow> window;
    if (shown == Shown::editor)
    {
        window = std::make_unique<EditorWindow> (plugin->createEditorIfNeeded());
    }
    else if (shown == Shown::emptyWindow)
    {
        // The host's own window of the editor's size, empty: what the window costs without it.
        auto* empty = new juce::Component();
        if (auto* editor = plugin->createEditorIfNeeded())
        {
            empty->setSize (editor->getWidth(), editor->getHeight());
            delete editor;
        }
        window = std::make_unique<EditorWindow> (empty);
    }

    {
        SilencePlayer player (*plugin);
        Measurement measurement (seconds);
        juce::MessageManager::getInstance()->runDispatchLoop();
        const auto& before = measurement.before;
        const auto& after = measurement.after;

        double total = 0.0;
        std::printf ("%s, silence playing, %d s:\n", shown == Shown::editor        ? "editor shown"
                              : shown == Shown::emptyWindow ? "an empty window of the editor's size"
                                                            : "no editor", seconds);
        for (const auto& [tid, end] : after)
        {
            const auto start = before.find (tid);
            const auto known = start != before.end();
            const auto percent = 100.0 * (double) (end.cpuNanoseconds - (known ? start->second.cpuNanoseconds : 0))
                                 / (seconds * 1.0e9);
            const auto wakeUps = (double) (end.wakeUps - (known ? start->second.wakeUps : 0)) / seconds;
            total += percent;
            if (percent >= 0.005)
                std::printf ("  %-20s %6.2f %% of a core, %6.0f wake-ups/s%s\n", end.name.c_str(), percent, wakeUps,
                             tid == (int) getpid() ? "  (the host's message thread)" : "");
        }
        std::printf ("  %-20s %6.2f %% of a core\n", "whole process", total);
    }

    if (window != nullptr)
        window->clearContentComponent();
    window.reset();
    plugin->releaseResources();
    plugin.reset();
    return 0;
}
