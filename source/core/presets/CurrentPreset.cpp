/*
 * Guards the name with the lock, while the changed flag lives in an atomic word that
 * clearIfUnchangedSince updates without taking it.
 */
#include "CurrentPreset.h"

namespace velmora
{
juce::String CurrentPreset::getName() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return name;
}

void CurrentPreset::setName (const juce::String& newName)
{
    assign (newName, false);
}

void CurrentPreset::rename (const juce::String& newName)
{
    const std::lock_guard<std::mutex> guard (lock);
    name = newName;
    hasName = true;
}

void CurrentPreset::assign (const juce::String& newName, bool isDirtyNow, bool named)
{
    const std::lock_guard<std::mutex> guard (lock);
    name = newName;
    hasName = named;
    setDirty (isDirtyNow);
}

bool CurrentPreset::clearIfUnchangedSince (ChangeMark mark) noexcept
{
    auto word = changes.load();
    // With word 7 (count 3, flag set) and mark 3, the exchange stores 6; a change arriving first
    // makes the count 4, which ends the loop.
    while ((word >> 1) == mark)
        if (changes.compare_exchange_weak (word, word & ~dirtyBit))
            return true;
    return false;
}

CurrentPreset::Snapshot CurrentPreset::snapshot() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return { name, isDirty(), hasName };
}
} // namespace velmora
