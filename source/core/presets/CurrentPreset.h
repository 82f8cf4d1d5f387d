#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace velmora
{
// The preset the current settings came from (its name, empty for none) and whether they have
// changed since. Safe to use from any thread: a host may save or restore its session on a
// thread of its own while the editor reads and renames on the message thread. The name is
// guarded by a small lock that the audio thread never takes; the changed flag shares one atomic
// word with a count of the changes, so a parameter change on the audio thread can set it without
// waiting, and an operation can clear it only if nothing changed after it looked at the settings.
class CurrentPreset
{
public:
    // Where the count of changes stood, to clear the flag later only if nothing changed since.
    using ChangeMark = std::uint64_t;

    struct Snapshot
    {
        juce::String name;
        bool dirty = false;
        bool named = false; // false until a preset operation or a restored session gave a name
    };

    juce::String getName() const;
    bool isDirty() const noexcept { return (changes.load() & dirtyBit) != 0; }

    // A new name that starts clean, whatever changed meanwhile (the current preset deleted).
    void setName (const juce::String& newName);

    ChangeMark changeMark() const noexcept { return changes.load() >> 1; }

    // Clears the changed flag if no change has been counted since the mark was taken; returns
    // whether it did.
    bool clearIfUnchangedSince (ChangeMark mark) noexcept;

    // The name of the same settings under another file name: the changed flag stays as it is.
    void rename (const juce::String& newName);

    // Both at once, as a restored session stores them; named is false when it stored no name.
    void assign (const juce::String& newName, bool isDirtyNow, bool named = true);

    // Real-time safe: called by the parameter listener on whichever thread changed a value. The
    // count goes up before the flag is set, so a clear in between sees the change and fails.
    void markChanged() noexcept
    {
        changes.fetch_add (2);
        changes.fetch_or (dirtyBit);
    }
    // Setting the flag counts as a change; clearing it clears it unconditionally.
    void setDirty (bool isDirtyNow) noexcept
    {
        if (isDirtyNow)
            markChanged();
        else
            changes.fetch_and (~dirtyBit);
    }

    // Name and flag read together, for writing a session state.
    Snapshot snapshot() const;

private:
    mutable std::mutex lock;
    juce::String name;
    bool hasName = false;
    // Bit 0: the changed flag; the bits above: the number of changes counted.
    static constexpr std::uint64_t dirtyBit = 1;
    std::atomic<std::uint64_t> changes { 0 };
    static_assert (std::atomic<std::uint64_t>::is_always_lock_free);
};
} // namespace velmora
