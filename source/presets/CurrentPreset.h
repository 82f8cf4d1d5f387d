#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>

namespace velmora
{
// The preset the current settings came from (its name, empty for none) and whether they have
// changed since. Safe to use from any thread: a host may save or restore its session on a
// thread of its own while the editor reads and renames on the message thread. The name is
// guarded by a small lock that the audio thread never takes; the changed flag is a lone
// atomic, so a parameter change on the audio thread can set it without waiting.
class CurrentPreset
{
public:
    struct Snapshot
    {
        juce::String name;
        bool dirty = false;
        bool named = false; // false until a preset operation or a restored session gave a name
    };

    juce::String getName() const;
    bool isDirty() const noexcept { return dirty.load(); }

    // A new name (after a load, a save or a reset) starts clean.
    void setName (const juce::String& newName);

    // The name of the same settings under another file name: the changed flag stays as it is.
    void rename (const juce::String& newName);

    // Both at once, as a restored session stores them; named is false when it stored no name.
    void assign (const juce::String& newName, bool isDirtyNow, bool named = true);

    // Real-time safe: called by the parameter listener on whichever thread changed a value.
    void markChanged() noexcept { dirty.store (true); }
    void setDirty (bool isDirtyNow) noexcept { dirty.store (isDirtyNow); }

    // Name and flag read together, for writing a session state.
    Snapshot snapshot() const;

private:
    mutable std::mutex lock;
    juce::String name;
    bool hasName = false;
    std::atomic<bool> dirty { false };
};
} // namespace velmora
