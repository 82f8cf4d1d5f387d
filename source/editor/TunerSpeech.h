#pragma once

#include "core/tuner/TunerDisplay.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace velmora::speech
{
// A note as a screen reader should say it: "A2", "C sharp 3" (a written "#" is read as "number").
juce::String spokenNoteName (int midiNote);

// What the tuner shows, as one line to be read: "A2, 12 cents flat", "E1, in tune", "no note", or,
// once the note has ended, "last reading: A2, 3 cents sharp".
juce::String readingText (const TunerDisplay& display);

// Decides, tick by tick, when the tuner speaks: when something a player acts on changes (a new
// note, the reading crossing into or out of the in-tune band, the note ending), at most once per
// minGapMs, and never while nothing changes. A change that comes too soon after the last
// announcement is said once the gap has passed, if it still holds then. Plain logic on the
// display state and a clock in milliseconds; it posts nothing itself.
class TunerAnnouncer
{
public:
    static constexpr double minGapMs = 1000.0;

    // The text to announce on this tick, if any.
    std::optional<juce::String> update (const TunerDisplay& display, double nowMs);

    // Forgets what was said: the panel starts again with nothing playing.
    void reset() noexcept { *this = TunerAnnouncer {}; }

private:
    // What a player acts on: the note being played and whether it is in tune; a held or empty
    // display is one state, "no note playing".
    struct Heard
    {
        int note = -1;
        bool inTune = false;
        bool operator== (const Heard& other) const noexcept { return note == other.note && inTune == other.inTune; }
        bool operator!= (const Heard& other) const noexcept { return ! (*this == other); }
    };

    static Heard heardFrom (const TunerDisplay& display) noexcept;

    Heard said;
    std::optional<double> lastAnnouncementMs;
};
} // namespace velmora::speech
