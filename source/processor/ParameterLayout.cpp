#include "LogFrequencyRange.h"
#include "ParameterIds.h"
#include "VelmoraProcessor.h"

namespace
{
using velmora::idOf;
using velmora::Param;

juce::ParameterID pid (Param p) { return { idOf (p), 1 }; }

std::unique_ptr<juce::AudioParameterFloat> linearParam (Param p, const char* name, float lo, float hi, float def)
{
    return std::make_unique<juce::AudioParameterFloat> (pid (p), name, juce::NormalisableRange<float> (lo, hi, 0.1f), def);
}

std::unique_ptr<juce::AudioParameterFloat> logParam (Param p, const char* name, float lo, float hi, float def)
{
    return std::make_unique<juce::AudioParameterFloat> (pid (p), name, velmora::makeLogFrequencyRange (lo, hi), def);
}

std::unique_ptr<juce::AudioParameterBool> switchParam (Param p, const char* name, bool def)
{
    return std::make_unique<juce::AudioParameterBool> (pid (p), name, def);
}

std::unique_ptr<juce::AudioParameterChoice> choiceParam (Param p, const char* name, juce::StringArray choices, int def)
{
    return std::make_unique<juce::AudioParameterChoice> (pid (p), name, choices, def);
}

const juce::StringArray slopeChoices { "6 dB/oct", "12 dB/oct", "24 dB/oct", "36 dB/oct", "48 dB/oct" };
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout VelmoraProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (linearParam (Param::input, "Input Trim", -24.0f, 24.0f, 0.0f),
                linearParam (Param::output, "Output Level", -24.0f, 24.0f, 0.0f),
                switchParam (Param::gateOn, "Gate Enabled", true),
                linearParam (Param::threshold, "Gate Threshold", -80.0f, 0.0f, -50.0f),
                linearParam (Param::speed, "Gate Speed", 0.0f, 100.0f, 70.0f),
                choiceParam (Param::gateMode, "Gate Mode", { "Smooth", "Tight" }, 1),
                switchParam (Param::eqOn, "EQ Enabled", true),
                logParam (Param::lowHz, "Low Cut Frequency", 20.0f, 500.0f, 80.0f),
                choiceParam (Param::lowSlope, "Low Cut Slope", slopeChoices, 1),
                logParam (Param::mudHz, "Mid Frequency", 150.0f, 5000.0f, 350.0f),
                linearParam (Param::mudDb, "Mid Gain", -12.0f, 12.0f, 0.0f),
                logParam (Param::highHz, "High Cut Frequency", 1000.0f, 20000.0f, 10000.0f),
                choiceParam (Param::highSlope, "High Cut Slope", slopeChoices, 1),
                linearParam (Param::reference, "Tuner A4 Reference", 400.0f, 480.0f, 440.0f),
                choiceParam (Param::tunerMode, "Tuner Display", { "Strobe", "Needle" }, 0),
                switchParam (Param::tunerMute, "Mute Output While Tuning", true));

    return layout;
}
