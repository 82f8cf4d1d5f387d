/*
 * Checks the processor's parameters as a host sees them. A hand-written table states the expected
 * ID, name, type, range and default per parameter, and the first test walks it in step with
 * getParameters() and velmora::parameterDefinitions. The later tests cover the logarithmic
 * mapping, snapping and choice indices, and the preset manager's dirty flag. Values go in through
 * setValueNotifyingHost or the state tree and are read back as plain values, so the conversions in
 * between are tested too.
 */
#include "core/parameters/LogFrequencyRange.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
// Picks the JUCE class the dynamic_cast below must find. Linear and logarithmic share
// AudioParameterFloat, but only linear rows also pin the skew to 1.
enum class Kind
{
    linear,
    logarithmic,
    boolean,
    choice
};

struct Expected
{
    const char* id;
    const char* name;
    Kind kind;
    // In plain units. Booleans and choices run from 0 to their last index in steps of 1; an
    // interval of 0 on the logarithmic rows means no snapping.
    float start, end, interval, defaultValue;
    juce::StringArray choices;
};

// Must stay above the table: globals in one file are initialised in order of definition, and the
// table's rows copy this list.
const juce::StringArray slopes { "6 dB/oct", "12 dB/oct", "24 dB/oct", "36 dB/oct", "48 dB/oct" };

// Row order matters: row i is compared with host parameter i and with parameterDefinitions[i], so
// a moved or inserted row fails the first test.
const std::vector<Expected> table {
    { "input", "Input Trim", Kind::linear, -24, 24, 0.1f, 0, {} },
    { "output", "Output Level", Kind::linear, -24, 24, 0.1f, 0, {} },
    { "gateOn", "Gate Enabled", Kind::boolean, 0, 1, 1, 1, {} },
    { "threshold", "Gate Threshold", Kind::linear, -80, 0, 0.1f, -50, {} },
    { "speed", "Gate Speed", Kind::linear, 0, 100, 0.1f, 70, {} },
    { "gateMode", "Gate Mode", Kind::choice, 0, 1, 1, 1, { "Smooth", "Tight" } },
    { "eqOn", "EQ Enabled", Kind::boolean, 0, 1, 1, 1, {} },
    { "lowHz", "Low Cut Frequency", Kind::logarithmic, 20, 500, 0, 80, {} },
    { "lowSlope", "Low Cut Slope", Kind::choice, 0, 4, 1, 1, slopes },
    { "mudHz", "Mid Frequency", Kind::logarithmic, 150, 5000, 0, 350, {} },
    { "mudDb", "Mid Gain", Kind::linear, -12, 12, 0.1f, 0, {} },
    { "highHz", "High Cut Frequency", Kind::logarithmic, 1000, 20000, 0, 10000, {} },
    { "highSlope", "High Cut Slope", Kind::choice, 0, 4, 1, 1, slopes },
    { "reference", "Tuner A4 Reference", Kind::linear, 400, 480, 0.1f, 440, {} },
    { "tunerMode", "Tuner Display", Kind::choice, 0, 1, 1, 0, { "Strobe", "Needle" } },
    { "tunerMute", "Mute Output While Tuning", Kind::boolean, 0, 1, 1, 1, {} },
};

TEST (Parameters, IdsNamesKindsRangesAndDefaultsInHostOrder)
{
    VelmoraProcessor p;
    const auto& params = p.getParameters();
    // Stops on a size mismatch, before the loop pairs rows and parameters by index.
    ASSERT_EQ (params.size(), (int) table.size());

    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& e = table[i];
        SCOPED_TRACE (e.id);
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[(int) i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), e.id);
        EXPECT_EQ (ranged->getName (100), e.name);
        EXPECT_EQ (ranged->getVersionHint(), 1);
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_EQ (ranged->getLabel(), "");

        const auto& range = ranged->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, e.start);
        EXPECT_FLOAT_EQ (range.end, e.end);
        EXPECT_FLOAT_EQ (range.interval, e.interval);
        // Nothing has been set on this processor yet, so its current value must still be the
        // default.
        EXPECT_FLOAT_EQ (p.getRawValue (velmora::parameterDefinitions[i].param), e.defaultValue);
        // Compared exactly, as both routes must yield the very same float.
        EXPECT_EQ (p.getRawValue (velmora::parameterDefinitions[i].param), p.parameters.getRawParameterValue (e.id)->load());
        // The default is held normalised, so it is converted back first: 80 Hz for the low cut is
        // about 0.431 and must return as 80.
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), e.defaultValue);

        switch (e.kind)
        {
            case Kind::linear:
                EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (ranged), nullptr);
                EXPECT_FLOAT_EQ (range.skew, 1.0f);
                break;
            // The curve itself is checked in the mapping test below, not through the skew.
            case Kind::logarithmic:
                EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (ranged), nullptr);
                break;
            case Kind::boolean:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (ranged), nullptr);
                break;
            case Kind::choice:
            {
                auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged);
                ASSERT_NE (choice, nullptr);
                EXPECT_EQ (choice->choices, e.choices);
                break;
            }
        }
    }
}

TEST (Parameters, LogarithmicMappingBothWaysWithClamping)
{
    VelmoraProcessor p;
    auto& mud = testutil::param (p, Param::mudHz);
    // Halfway along a log scale is the geometric mean of the ends: about 866 Hz here, where a
    // linear scale would give 2575 Hz.
    EXPECT_NEAR (mud.convertFrom0to1 (0.5f), 150.0 * std::sqrt (5000.0 / 150.0), 0.01);
    EXPECT_FLOAT_EQ (mud.convertFrom0to1 (0.0f), 150.0f);
    EXPECT_FLOAT_EQ (mud.convertFrom0to1 (1.0f), 5000.0f);
    EXPECT_NEAR (testutil::param (p, Param::lowHz).convertFrom0to1 (0.5f), 100.0, 1e-3);
    EXPECT_NEAR (testutil::param (p, Param::highHz).convertFrom0to1 (0.5f), std::sqrt (1000.0 * 20000.0), 0.01);

    // Defaults sit where the log mapping puts them.
    EXPECT_NEAR (testutil::param (p, Param::lowHz).getDefaultValue(), std::log (4.0) / std::log (25.0), 1e-6);
    // The share of the log span that lies below the default: ln(2.333) / ln(33.33), about 0.242.
    EXPECT_NEAR (mud.getDefaultValue(), std::log (350.0 / 150.0) / std::log (5000.0 / 150.0), 1e-6);
    EXPECT_NEAR (testutil::param (p, Param::highHz).getDefaultValue(), std::log (10.0) / std::log (20.0), 1e-6);

    // Values outside the range are held at its ends, from automation and from text alike.
    EXPECT_FLOAT_EQ (mud.convertTo0to1 (7000.0f), 1.0f);
    EXPECT_FLOAT_EQ (testutil::param (p, Param::lowHz).convertTo0to1 (10.0f), 0.0f);
    // Text is turned into a normalised value first, so "7000" must end up at the top of the range,
    // 5000 Hz.
    mud.setValueNotifyingHost (mud.getValueForText ("7000"));
    EXPECT_FLOAT_EQ (testutil::plainValue (p, Param::mudHz), 5000.0f);
    testutil::setPlain (p, Param::lowHz, 10.0f);
    EXPECT_FLOAT_EQ (testutil::plainValue (p, Param::lowHz), 20.0f);

    // Calls the mapping functions directly in double precision, hence a tolerance far finer than a
    // float parameter could meet. 20 covers the lower end of the range.
    for (double v : { 20.0, 55.5, 123.0, 499.0 })
        EXPECT_NEAR (velmora::logFrequencyFromNormalised (20, 500, velmora::normalisedFromLogFrequency (20, 500, v)), v, 1e-9);
}

TEST (Parameters, LinearParametersSnapToTenthsAndChoicesReportIndices)
{
    VelmoraProcessor p;
    auto& input = testutil::param (p, Param::input);
    input.setValueNotifyingHost (input.convertTo0to1 (3.04f));
    EXPECT_NEAR (testutil::plainValue (p, Param::input), 3.0f, 1e-5);
    // Skips convertTo0to1 and sends 0.50125 as a host might, so the snapping cannot rely on the
    // caller having converted a plain value. The range is 48 dB wide, so 1/48 is one dB.
    input.setValueNotifyingHost (0.5f + 0.06f / 48.0f); // 0.06 dB above 0: snaps to 0.1
    EXPECT_NEAR (testutil::plainValue (p, Param::input), 0.1f, 1e-5);

    // Five slopes give indices 0 to 4, a quarter of the normalised range apart: index 3 travels as
    // 0.75 and must come back as 3.
    for (int i = 0; i <= 4; ++i)
    {
        testutil::setPlain (p, Param::lowSlope, (float) i);
        testutil::setPlain (p, Param::highSlope, (float) i);
        EXPECT_FLOAT_EQ (testutil::plainValue (p, Param::lowSlope), (float) i);
        EXPECT_FLOAT_EQ (testutil::plainValue (p, Param::highSlope), (float) i);
    }
    // Both values are the opposite of the defaults in the table, so a write that was ignored would
    // show.
    testutil::setPlain (p, Param::gateMode, 0.0f);
    testutil::setPlain (p, Param::tunerMode, 1.0f);
    EXPECT_FLOAT_EQ (testutil::plainValue (p, Param::gateMode), 0.0f);
    EXPECT_FLOAT_EQ (testutil::plainValue (p, Param::tunerMode), 1.0f);
}

TEST (Parameters, AnyChangeFromAnySourceMarksThePresetDirty)
{
    for (const auto& e : table)
    {
        SCOPED_TRACE (e.id);
        // A new processor per row, so that the dirty flag set by one parameter cannot hide another
        // that fails to set it.
        VelmoraProcessor p;
        ASSERT_FALSE (p.getPresetManager().isPresetDirty());
        auto& parameter = testutil::param (p, e.id);
        // Jumps to the end of the range away from the default, so the value really changes: gateOn
        // goes from 1 to 0, input from 0.5 to 1.
        parameter.setValueNotifyingHost (parameter.getDefaultValue() > 0.5f ? 0.0f : 1.0f);
        EXPECT_TRUE (p.getPresetManager().isPresetDirty());
    }

    // A change written through the state tree, as the framework's own attachments do, counts too.
    VelmoraProcessor p;
    // The state tree holds plain values, so this is 432 Hz rather than a normalised number, and it
    // differs from the default of 440.
    p.parameters.getParameterAsValue ("reference").setValue (432.0f);
    EXPECT_TRUE (p.getPresetManager().isPresetDirty());
}
} // namespace
