/*
 * Changes the name and its named flag together under one lock, so that a snapshot never pairs one
 * with an older other.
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
    // Stored while the lock is held, so snapshot cannot return the new name with the flag of the
    // previous preset.
    dirty.store (isDirtyNow);
}

CurrentPreset::Snapshot CurrentPreset::snapshot() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return { name, dirty.load(), hasName };
}
} // namespace velmora
