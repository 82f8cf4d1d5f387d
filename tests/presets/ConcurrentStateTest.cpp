// A host may save and restore the session on a thread of its own while audio runs and the user
// works the editor. Run all three at once; the sanitizer builds turn any race into a failure.

#include "PresetTestSupport.h"

#include "editor/VelmoraEditor.h"

#include <atomic>
#include <mutex>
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

// Host automation that lands while a preset loads or saves must leave the preset marked as
// changed whenever the settings end up different from the preset's file. A host thread automates
// the input trim (the first value a load sets) without pause while a preset is loaded or saved;
// after each operation the automation stops and the settings are compared with the file.
TEST (ConcurrentState, AutomationDuringALoadOrASaveIsNeverLostFromTheChangedMark)
{
    ScratchFolder scratch;
    VelmoraProcessor p;
    setAll (p, sourceValues);
    const auto loaded = scratch.file ("Loaded.velmora"), saved = scratch.file ("Saved.velmora");
    ASSERT_TRUE (p.getPresetManager().savePresetFile (loaded).wasOk());

    std::atomic<bool> done { false }, operating { false };
    std::mutex hold; // held by the test while it compares, so that no change is half made
    std::thread host ([&]
    {
        auto& input = p.parameter (Param::input);
        for (unsigned i = 0; ! done.load(); ++i)
        {
            if (! operating.load())
            {
                std::this_thread::yield();
                continue;
            }
            const std::lock_guard<std::mutex> whole (hold);
            input.setValueNotifyingHost ((float) (i % 97) / 96.0f);
        }
    });

    int differed = 0, lost = 0;
    for (int i = 0; i < 300; ++i)
    {
        const bool load = i % 2 == 0;
        auto& presets = p.getPresetManager();
        operating.store (true);
        const auto result = load ? presets.loadPresetFile (loaded) : presets.savePresetFile (saved);
        operating.store (false);
        ASSERT_TRUE (result.wasOk());

        const std::lock_guard<std::mutex> whole (hold);
        const auto file = velmora::readPresetFile (load ? loaded : saved);
        ASSERT_NE (file, nullptr);
        bool same = true;
        for (const auto& d : velmora::parameterDefinitions)
        {
            const auto& parameter = p.parameter (d.param);
            const auto stored = (float) file->getChildByAttribute ("id", d.id)->getDoubleAttribute ("value");
            same = same && std::abs (parameter.getValue() - parameter.convertTo0to1 (stored)) < 1.0e-6f;
        }
        differed += same ? 0 : 1;
        lost += ! same && ! presets.isPresetDirty() ? 1 : 0;
    }
    done.store (true);
    host.join();

    EXPECT_GT (differed, 0) << "the automation never landed during an operation";
    EXPECT_EQ (lost, 0) << "of " << differed << " operations after which the settings differed from the file";
}
