// A host may save and restore the session on a thread of its own while audio runs and the user
// works the editor. Run all three at once; the sanitizer builds turn any race into a failure.

#include "PresetTestSupport.h"

#include "editor/VelmoraEditor.h"

#include <atomic>
#include <thread>

using namespace presettest;

TEST (ConcurrentState, HostSavesAndRestoresWhileAudioRunsAndTheEditorWorks)
{
    ScratchFolder scratch;
    VelmoraProcessor p;
    p.setRateAndBufferSizeDetails (48000.0, 256);
    p.prepareToPlay (48000.0, 256);
    VelmoraEditor editor (p, scratch.folder);

    // Two sessions to restore in turn, with different names and settings.
    const auto first = wrap (*sourceStateXml ("From the host"));
    auto otherXml = sourceStateXml ("Another session");
    paramChild (*otherXml, "threshold")->setAttribute ("value", -30.0);
    const auto second = wrap (*otherXml);

    std::atomic<bool> done { false };

    std::thread host ([&]
    {
        juce::MemoryBlock saved;
        for (int i = 0; ! done.load(); ++i)
        {
            restore (p, i % 2 == 0 ? first : second);
            p.getStateInformation (saved);
        }
    });

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (long long pos = 0; ! done.load(); pos += 256)
        {
            testutil::fill (buffer, pos, [] (long long i) { return testutil::sine (110.0, 48000.0, i, 0.2f); });
            p.processBlock (buffer, midi);
        }
    });

    // The message thread: the editor's ticks, preset commands and the strip reading the name.
    for (int i = 0; i < 300; ++i)
    {
        editor.timerCallback();
        switch (i % 5)
        {
            case 0: editor.getPresetBar().writePresetAndRefresh (scratch.file ("Take " + juce::String (i % 3) + ".velmora")); break;
            case 1:
                p.getPresetManager().loadPresetFile (scratch.file ("Take 0.velmora"));
                p.getPresetManager().renamePreset ("Renamed " + juce::String (i));
                break;
            case 2: p.getPresetManager().resetToDefaults(); break;
            case 3: p.getPresetManager().setPresetName ("Named " + juce::String (i)); break;
            default: editor.getPresetBar().refreshList (true); break;
        }
        EXPECT_FALSE (p.getPresetManager().getPresetName().containsChar (0));
    }

    done.store (true);
    host.join();
    audio.join();

    // Whatever interleaving happened, the last restore and the processor agree afterwards.
    restore (p, second);
    EXPECT_EQ (p.getPresetManager().getPresetName(), "Another session");
    EXPECT_NEAR (testutil::plainValue (p, Param::threshold), -30.0f, 1e-4f);
}
