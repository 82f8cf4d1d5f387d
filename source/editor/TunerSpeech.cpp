/*
 * Turns the tuner's display state into words for a screen reader and decides when they are due. On
 * each update the display is reduced to a note and an in-tune flag and compared with what was last
 * announced. Only a difference that also clears the minimum gap is turned into text.
 */
#include "TunerSpeech.h"

#include <cmath>

namespace velmora::speech
{
namespace
{
// Within the note model's in-tune band; outside it the deviation is spoken in whole cents.
bool isInTune (double cents) noexcept { return std::abs (cents) <= tunerInTuneCents; }

juce::String deviationText (double cents)
{
    if (isInTune (cents))
        return "in tune";

    const int whole = (int) std::lround (std::abs (cents));
    return juce::String (whole) + (whole == 1 ? " cent " : " cents ") + (cents > 0.0 ? "sharp" : "flat");
}
} // namespace

juce::String spokenNoteName (int midiNote)
{
    static const char* const names[] = { "C", "C sharp ", "D", "D sharp ", "E", "F", "F sharp ", "G", "G sharp ", "A", "A sharp ", "B" };
    // Adding 12 before the second modulo keeps the index within 0 to 11 for negative notes. Note
    // 45 gives index 9 and octave 3 - 1, so "A2".
    return juce::String (names[((midiNote % 12) + 12) % 12]) + juce::String (midiNote / 12 - 1);
}

juce::String readingText (const TunerDisplay& display)
{
    if (display.lastNote < 0 || ! std::isfinite (display.cents))
        return "no note";

    const auto reading = spokenNoteName (display.lastNote) + ", " + deviationText (display.cents);
    return display.tracking ? reading : "last reading: " + reading;
}

TunerAnnouncer::Heard TunerAnnouncer::heardFrom (const TunerDisplay& display) noexcept
{
    if (! display.tracking || display.lastNote < 0 || ! std::isfinite (display.cents))
        return {};
    return { display.lastNote, isInTune (display.cents) };
}

std::optional<juce::String> TunerAnnouncer::update (const TunerDisplay& display, double nowMs)
{
    const auto heard = heardFrom (display);
    if (heard == said)
        return std::nullopt;

    // said is left as it was, so later ticks still see the difference.
    if (lastAnnouncementMs.has_value() && nowMs - *lastAnnouncementMs < minGapMs)
        return std::nullopt;

    said = heard;
    lastAnnouncementMs = nowMs;
    return readingText (display);
}
} // namespace velmora::speech
