#include "EditorFixture.h"

#include "editor/LookPrimitives.h"

using namespace velmora::controls;

TEST_F (EditorTest, MeterFallsAtItsRateFromAFullScalePeak)
{
    processor.inputPeak = 1.0f;
    processor.outputPeak = 1.0f;
    editor->timerCallback();
    EXPECT_EQ (editor->inputMeterDb, 0.0f);
    EXPECT_EQ (editor->outputMeterDb, 0.0f);
    EXPECT_EQ (processor.inputPeak.load(), 0.0f); // taken, so the audio thread's max-hold restarts

    for (int tick = 1; tick <= 62; ++tick)
    {
        editor->timerCallback();
        ASSERT_NEAR (editor->inputMeterDb, -1.6f * (float) tick, 1e-3f) << tick;
        ASSERT_NEAR (editor->outputMeterDb, -1.6f * (float) tick, 1e-3f) << tick;
        if (tick == 38)
        {
            EXPECT_LT (editor->inputMeterDb, -60.0f); // no segment lit any more
        }
    }

    for (int tick = 63; tick <= 80; ++tick)
    {
        editor->timerCallback();
        ASSERT_EQ (editor->inputMeterDb, -100.0f) << tick;
        ASSERT_EQ (editor->outputMeterDb, -100.0f) << tick;
    }
}

TEST_F (EditorTest, MeterJumpsToANewPeakAndTreatsTinyPeaksAsSilence)
{
    struct Case
    {
        float peak;
        float shownDb;
    };
    for (const auto c : { Case { 1e-5f, -100.0f }, Case { 0.0f, -100.0f }, Case { 1.001e-5f, -99.9913f },
                          Case { 0.1f, -20.0f }, Case { 1.0f, 0.0f }, Case { 2.0f, 6.0206f } })
    {
        editor->inputMeterDb = -100.0f;
        processor.inputPeak = c.peak;
        editor->timerCallback();
        EXPECT_NEAR (editor->inputMeterDb, c.shownDb, 1e-3f) << c.peak;
    }

    // A new peak above the falling display shows at once; one below it does not hold it up.
    editor->inputMeterDb = -40.0f;
    processor.inputPeak = 0.1f;
    editor->timerCallback();
    EXPECT_NEAR (editor->inputMeterDb, -20.0f, 1e-3f);
    processor.inputPeak = 0.01f; // -40 dB
    editor->timerCallback();
    EXPECT_NEAR (editor->inputMeterDb, -21.6f, 1e-3f);
}

TEST_F (EditorTest, SectionStatesDimTheirControlsOnTheNextTick)
{
    const juce::Colour powered (0xFFEDF5F6), unpowered (0xFF879097);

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
                const bool expected = inGate ? gateOn : inEq ? eqOn : true;
                EXPECT_EQ (velmora::isSectionPowered (slider (i)), expected) << i;
                EXPECT_EQ (editor->sliderLabels[(size_t) i].findColour (juce::Label::textColourId), expected ? powered : unpowered) << i;
                if (! inGate && ! inEq)
                {
                    EXPECT_FALSE (slider (i).getProperties().contains (velmora::sectionPoweredProperty)) << i;
                }
                EXPECT_TRUE (slider (i).isEnabled()) << i;
            }
            EXPECT_EQ (velmora::isSectionPowered (editor->gateModeButton), gateOn);
            EXPECT_EQ (velmora::isSectionPowered (editor->lowSlopeButton), eqOn);
            EXPECT_EQ (velmora::isSectionPowered (editor->highSlopeButton), eqOn);
        }
    }
}

TEST_F (EditorTest, BadgesFollowHostAutomationWithinOneTick)
{
    struct Case
    {
        const char* id;
        float value;
        std::function<void (VelmoraEditor&)> check;
    };
    const std::vector<Case> cases {
        { "gateMode", 0.0f, [] (VelmoraEditor& e) {
             EXPECT_EQ (e.gateModeButton.getButtonText(), "SMOOTH");
             EXPECT_FALSE (e.gateModeButton.getToggleState());
         } },
        { "gateMode", 1.0f, [] (VelmoraEditor& e) {
             EXPECT_EQ (e.gateModeButton.getButtonText(), "TIGHT");
             EXPECT_TRUE (e.gateModeButton.getToggleState());
         } },
        { "lowSlope", 4.0f, [] (VelmoraEditor& e) { EXPECT_EQ (e.lowSlopeButton.getButtonText(), "48 dB/oct"); } },
        { "lowSlope", 0.0f, [] (VelmoraEditor& e) { EXPECT_EQ (e.lowSlopeButton.getButtonText(), "6 dB/oct"); } },
        { "highSlope", 3.0f, [] (VelmoraEditor& e) { EXPECT_EQ (e.highSlopeButton.getButtonText(), "36 dB/oct"); } },
        { "tunerMode", 1.0f, [] (VelmoraEditor& e) {
             EXPECT_TRUE (e.needleButton.getToggleState());
             EXPECT_FALSE (e.strobeButton.getToggleState());
         } },
        { "tunerMode", 0.0f, [] (VelmoraEditor& e) {
             EXPECT_TRUE (e.strobeButton.getToggleState());
             EXPECT_FALSE (e.needleButton.getToggleState());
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
    editor->timerCallback();
    ASSERT_FALSE (editor->shownPresetDirty);

    setPlain ("threshold", -30.0f);
    ASSERT_TRUE (processor.isPresetDirty());
    EXPECT_FALSE (editor->shownPresetDirty);
    editor->timerCallback();
    EXPECT_TRUE (editor->shownPresetDirty);
}
