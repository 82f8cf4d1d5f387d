// The tuner for a player who cannot see it: the reading as one line of text, and the few moments
// it speaks up (a new note, into or out of tune, the note ending), at most once a second.

#include "TunerPanelFixture.h"

#include "editor/TunerSpeech.h"

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

using velmora::speech::readingText;
using velmora::speech::TunerAnnouncer;

namespace
{
constexpr int a2 = 45, e1 = 28, cSharp3 = 49;

TunerDisplay shown (int note, double cents, bool tracking)
{
    TunerDisplay d;
    d.lastNote = note;
    d.cents = cents;
    d.tracking = tracking;
    return d;
}
} // namespace

TEST (TunerSpeech, TheReadingReadsAsAPlayerNeedsIt)
{
    struct Case
    {
        TunerDisplay display;
        const char* text;
    };
    const std::vector<Case> cases {
        { TunerDisplay {}, "no note" },
        { shown (a2, -12.4, true), "A2, 12 cents flat" },
        { shown (a2, 12.5, true), "A2, 13 cents sharp" },      // whole cents, halves away from zero
        { shown (e1, 2.9, true), "E1, in tune" },
        { shown (e1, -3.0, true), "E1, in tune" },             // the band's edge is in tune
        { shown (e1, -3.04, true), "E1, 3 cents flat" },
        { shown (a2, 3.2, false), "last reading: A2, 3 cents sharp" },
        { shown (a2, 0.0, false), "last reading: A2, in tune" },
        { shown (cSharp3, -49.6, true), "C sharp 3, 50 cents flat" },
        { shown (a2, std::numeric_limits<double>::quiet_NaN(), true), "no note" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (readingText (c.display), c.text) << c.display.lastNote << " " << c.display.cents;
}

TEST (TunerSpeech, ItSpeaksOnlyWhenSomethingToActOnChangesAtMostOncePerSecond)
{
    struct Tick
    {
        double ms;
        TunerDisplay display;
        std::optional<juce::String> said;
    };
    const std::vector<Tick> ticks {
        { 0, TunerDisplay {}, std::nullopt },                                // nothing playing: silence
        { 33, shown (a2, -12.0, true), "A2, 12 cents flat" },                // a new note
        { 66, shown (a2, -8.0, true), std::nullopt },                        // closer, still flat
        { 500, shown (a2, -2.0, true), std::nullopt },                       // in tune, but too soon
        { 1033, shown (a2, -1.5, true), "A2, in tune" },                     // ... said once a second has passed
        { 1500, shown (a2, -0.5, true), std::nullopt },
        { 2100, shown (a2, -0.5, false), "last reading: A2, in tune" },      // the note ended
        { 7000, shown (a2, -0.5, false), std::nullopt },
        { 8200, TunerDisplay {}, std::nullopt },                             // held reading gives way: nothing to act on
        { 9000, shown (e1, 20.0, true), "E1, 20 cents sharp" },
        { 9100, shown (e1, 20.0, false), std::nullopt },                     // a dropout, back before it could be said
        { 9133, shown (e1, 19.0, true), std::nullopt },
        { 10200, shown (e1, 18.0, true), std::nullopt },
        { 10300, shown (a2, 18.0, true), "A2, 18 cents sharp" },             // another string
        { 10400, shown (e1, 18.0, true), std::nullopt },                     // and straight back: said a second later
        { 11299, shown (e1, 17.0, true), std::nullopt },
        { 11300, shown (e1, 17.0, true), "E1, 17 cents sharp" },
    };

    TunerAnnouncer announcer;
    for (const auto& t : ticks)
    {
        SCOPED_TRACE (t.ms);
        const auto said = announcer.update (t.display, t.ms);
        EXPECT_EQ (said.has_value(), t.said.has_value());
        if (said.has_value() && t.said.has_value())
        {
            EXPECT_EQ (*said, *t.said);
        }
    }

    // A steady note for a minute: nothing more.
    int more = 0;
    for (double ms = 11334; ms < 71334; ms += 33)
        more += announcer.update (shown (e1, 17.0, true), ms).has_value() ? 1 : 0;
    EXPECT_EQ (more, 0);
}

class TunerSpeechPanelTest : public TunerPanelTest
{
protected:
    std::vector<juce::String> said;

    void SetUp() override
    {
        TunerPanelTest::SetUp();
        editor->getAccessibility().announce = [this] (const juce::String& text) { said.push_back (text); };
    }

    juce::String readingShown() { return editor->getAccessibility().tunerReading.getValueText(); }

    // Ticks without a new reading from the tuner thread.
    void tickSilently (int ticks)
    {
        for (int i = 0; i < ticks; ++i)
        {
            clockMs += 33.0;
            editor->timerCallback();
        }
    }
};

TEST_F (TunerSpeechPanelTest, APlayerTuningAStringHearsTheNoteTheBandAndTheEnd)
{
    EXPECT_EQ (readingShown(), "no note");

    // A2, 12 cents flat, for two seconds.
    tickWith (centsAbove (110.0, -12.0), 60);
    EXPECT_EQ (readingShown(), "A2, 12 cents flat");

    // Tuned up into the band and held there for two seconds.
    tickWith (centsAbove (110.0, -1.0), 60);
    EXPECT_EQ (readingShown(), "A2, in tune");

    // The note dies away: the last reading stays, and is said once.
    tickSilently (60);
    EXPECT_EQ (readingShown(), "last reading: A2, in tune");

    EXPECT_EQ (said, (std::vector<juce::String> { "A2, 12 cents flat", "A2, in tune", "last reading: A2, in tune" }));
}

TEST_F (TunerSpeechPanelTest, TheTunerIsSilentWhileClosedAndStartsAfreshWhenOpened)
{
    tickWith (centsAbove (41.2034, 2.0), 40);
    ASSERT_EQ (said, (std::vector<juce::String> { "E1, in tune" }));

    editor->setTunerOpen (false);
    tickWith (centsAbove (110.0, 5.0), 40);
    EXPECT_EQ (said.size(), 1u);

    // Reopened on the same note, it is a new note again.
    editor->setTunerOpen (true);
    tickWith (centsAbove (41.2034, 2.0), 5);
    EXPECT_EQ (said.back(), "E1, in tune");
    EXPECT_EQ (said.size(), 2u);
}
