/*
 * Checks what one editor refresh brings to the screen by calling timerCallback directly, so time
 * is counted in ticks and no test waits. A test changes a parameter or publishes meter peaks on
 * the processor, ticks, then reads the meters, labels, buttons or preset bar. The last test reads
 * the timer interval instead, to follow the switch between the full and the resting rate.
 */
#include "EditorFixture.h"

#include "editor/LookPrimitives.h"

using namespace velmora::controls;

TEST_F (EditorTest, MeterFallsAtItsRateFromAFullScalePeak)
{
    // A peak of 1.0 is 0 dB. The first tick shows it undiminished, and the fall starts with the
    // second.
    processor.publishMeters (1.0f, 1.0f, 0.0f);
    editor->timerCallback();
    EXPECT_EQ (inputMeter().getShownDb(), 0.0f);
    EXPECT_EQ (outputMeter().getShownDb(), 0.0f);
    EXPECT_EQ (processor.getInputPeak(), 0.0f); // taken, so the audio thread's max-hold restarts

    // Tick 62 shows -99.2 dB, the last value above the floor. One more step would give -100.8,
    // which the next loop expects to be held at -100.
    for (int tick = 1; tick <= 62; ++tick)
    {
        editor->timerCallback();
        ASSERT_NEAR (inputMeter().getShownDb(), -1.6f * (float) tick, 1e-3f) << tick;
        ASSERT_NEAR (outputMeter().getShownDb(), -1.6f * (float) tick, 1e-3f) << tick;
        // 38 steps of 1.6 dB make -60.8, the first value below -60; tick 37 is still at -59.2.
        if (tick == 38)
        {
            EXPECT_LT (inputMeter().getShownDb(), -60.0f); // no segment lit any more
        }
    }

    for (int tick = 63; tick <= 80; ++tick)
    {
        editor->timerCallback();
        // Compared exactly, unlike the falling values, because the display must rest on the floor
        // itself and not merely near it.
        ASSERT_EQ (inputMeter().getShownDb(), -100.0f) << tick;
        ASSERT_EQ (outputMeter().getShownDb(), -100.0f) << tick;
    }
}

TEST_F (EditorTest, MeterJumpsToANewPeakAndTreatsTinyPeaksAsSilence)
{
    struct Case
    {
        float peak;
        float shownDb;
    };
    // Levels are 20 * log10 (peak), so 1e-5 is exactly the -100 dB floor and 1.001e-5 lies just
    // above it. A peak of 2.0 gives 6.02 dB, which shows that the meter does not stop at full
    // scale.
    for (const auto c : { Case { 1e-5f, -100.0f }, Case { 0.0f, -100.0f }, Case { 1.001e-5f, -99.9913f },
                          Case { 0.1f, -20.0f }, Case { 1.0f, 0.0f }, Case { 2.0f, 6.0206f } })
    {
        // Starts each case from the floor, so the reading comes from the new peak and not from a
        // level still falling.
        inputMeter().show (-100.0f);
        processor.publishMeters (c.peak, 0.0f, 0.0f);
        editor->timerCallback();
        EXPECT_NEAR (inputMeter().getShownDb(), c.shownDb, 1e-3f) << c.peak;
    }

    // A new peak above the falling display shows at once; one below it does not hold it up.
    inputMeter().show (-40.0f);
    processor.publishMeters (0.1f, 0.0f, 0.0f);
    editor->timerCallback();
    EXPECT_NEAR (inputMeter().getShownDb(), -20.0f, 1e-3f);
    // The display falls from -20 to -21.6 in this tick, and a -40 dB peak is too low to replace
    // that.
    processor.publishMeters (0.01f, 0.0f, 0.0f); // -40 dB
    editor->timerCallback();
    EXPECT_NEAR (inputMeter().getShownDb(), -21.6f, 1e-3f);
}

TEST_F (EditorTest, SectionStatesDimTheirControlsOnTheNextTick)
{
    const juce::Colour powered (0xFFEDF5F6), unpowered (0xFF879097);

    // Runs through all four combinations on one editor, so a section that followed the other's
    // switch would be caught.
    for (const bool gateOn : { false, true })
    {
        for (const bool eqOn : { false, true })
        {
            SCOPED_TRACE (juce::String ("gate ") + (gateOn ? "on" : "off") + ", EQ " + (eqOn ? "on" : "off"));
            setPlain ("gateOn", gateOn ? 1.0f : 0.0f);
            setPlain ("eqOn", eqOn ? 1.0f : 0.0f);
            editor->timerCallback();

            for (int i = 0; i < numSliders; ++i)
            {
                const bool inGate = i == threshold || i == speed;
                const bool inEq = i == lowCut || i == midFreq || i == highCut || i == midGain;
                // Sliders in neither section count as powered whatever the two switches say.
                const bool expected = inGate ? gateOn : inEq ? eqOn : true;
                EXPECT_EQ (velmora::isSectionPowered (slider (i)), expected) << i;
                EXPECT_EQ (sliderLabel (i).findColour (juce::Label::textColourId), expected ? powered : unpowered) << i;
                if (! inGate && ! inEq)
                {
                    // These sliders never receive the property, yet isSectionPowered returned true
                    // for them above: a missing property means powered.
                    EXPECT_FALSE (slider (i).getProperties().contains (velmora::sectionPoweredProperty)) << i;
                }
                // Dimming is only a matter of looks; the controls of a bypassed section can still
                // be adjusted.
                EXPECT_TRUE (slider (i).isEnabled()) << i;
            }
            EXPECT_EQ (velmora::isSectionPowered (gate().gateModeButton), gateOn);
            EXPECT_EQ (velmora::isSectionPowered (eq().lowSlopeButton), eqOn);
            EXPECT_EQ (velmora::isSectionPowered (eq().highSlopeButton), eqOn);
        }
    }
}

TEST_F (EditorTest, BadgesFollowHostAutomationWithinOneTick)
{
    struct Case
    {
        const char* id;
        float value;
        // Takes the editor as an argument, so the table's functions need no captures.
        std::function<void (VelmoraEditor&)> check;
    };
    // The cases run in order on one editor. The second lowSlope case, for example, must turn "48
    // dB/oct" into "6 dB/oct", so it cannot pass on a text left from before.
    const std::vector<Case> cases {
        { "gateMode", 0.0f, [] (VelmoraEditor& e) {
             EXPECT_EQ (e.getGateSection().gateModeButton.getButtonText(), "SMOOTH");
             EXPECT_FALSE (e.getGateSection().gateModeButton.getToggleState());
         } },
        { "gateMode", 1.0f, [] (VelmoraEditor& e) {
             EXPECT_EQ (e.getGateSection().gateModeButton.getButtonText(), "TIGHT");
             EXPECT_TRUE (e.getGateSection().gateModeButton.getToggleState());
         } },
        { "lowSlope", 4.0f, [] (VelmoraEditor& e) { EXPECT_EQ (e.getEqSection().lowSlopeButton.getButtonText(), "48 dB/oct"); } },
        { "lowSlope", 0.0f, [] (VelmoraEditor& e) { EXPECT_EQ (e.getEqSection().lowSlopeButton.getButtonText(), "6 dB/oct"); } },
        { "highSlope", 3.0f, [] (VelmoraEditor& e) { EXPECT_EQ (e.getEqSection().highSlopeButton.getButtonText(), "36 dB/oct"); } },
        { "tunerMode", 1.0f, [] (VelmoraEditor& e) {
             // Both buttons are checked because the two modes exclude each other: one must go off
             // when the other comes on.
             EXPECT_TRUE (e.getTunerPanel().needleButton.getToggleState());
             EXPECT_FALSE (e.getTunerPanel().strobeButton.getToggleState());
         } },
        { "tunerMode", 0.0f, [] (VelmoraEditor& e) {
             EXPECT_TRUE (e.getTunerPanel().strobeButton.getToggleState());
             EXPECT_FALSE (e.getTunerPanel().needleButton.getToggleState());
         } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " = " + juce::String (c.value));
        setPlain (c.id, c.value);
        editor->timerCallback();
        c.check (*editor);
    }
}

TEST_F (EditorTest, ChangedPresetIsNoticedOnTheNextTick)
{
    // Settles the starting state, so that the mark seen later can only come from the parameter
    // change.
    editor->timerCallback();
    ASSERT_FALSE (presetBar().isShowingChangedPreset());

    setPlain ("threshold", -30.0f);
    ASSERT_TRUE (processor.getPresetManager().isPresetDirty());
    // The preset manager knows of the change at once, but the bar learns of it only when the
    // editor ticks.
    EXPECT_FALSE (presetBar().isShowingChangedPreset());
    editor->timerCallback();
    EXPECT_TRUE (presetBar().isShowingChangedPreset());
}

// A window at rest ticks at a third of the rate; whatever changes brings the full rate back on the
// next tick, and it stays there while anything moves.
TEST_F (EditorTest, AtRestTheTickSlowsAndAnyChangeBringsTheFullRateBack)
{
    // Runs n refreshes and returns the timer interval the editor has chosen after the last one.
    const auto tick = [this] (int n)
    {
        for (int i = 0; i < n; ++i)
            editor->timerCallback();
        return editor->getTimerInterval();
    };
    // Timer intervals are whole milliseconds, hence the integer division, and a longer interval
    // means a slower rate.
    const int full = 1000 / VelmoraEditor::activeTickHz, resting = 1000 / VelmoraEditor::restingTickHz;

    // With nothing moving, this many ticks must be enough to bring the editor to rest.
    EXPECT_EQ (tick (VelmoraEditor::activeTickHz + 1), resting);

    setPlain ("threshold", -31.0f); // host automation
    EXPECT_EQ (tick (1), full);
    EXPECT_EQ (tick (VelmoraEditor::activeTickHz + 1), resting);

    processor.publishMeters (0.5f, 0.0f, 0.0f); // a note: the meter jumps, then falls for about two seconds
    EXPECT_EQ (tick (1), full);
    // A peak of 0.5 is about -6 dB. After 50 steps of 1.6 dB the meter is near -86, still falling,
    // so the rate must not have dropped.
    EXPECT_EQ (tick (50), full);
    // The meter reaches its floor about 9 ticks into these 60, and the remaining ones are quiet
    // enough for the editor to rest.
    EXPECT_EQ (tick (60), resting);

    editor->setTunerOpen (true);
    // More ticks than were enough for rest above, yet the open tuner holds the full rate although
    // nothing is playing.
    EXPECT_EQ (tick (VelmoraEditor::activeTickHz + 10), full);
}
