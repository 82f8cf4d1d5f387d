/*
 * Builds the host parameters from the table of parameter definitions, one per entry in table
 * order. The kind of each entry picks the parameter class; linear and frequency entries share one
 * and differ only in the range they are given.
 */
#include "core/parameters/ParameterDefinitions.h"
#include "core/parameters/ParameterRanges.h"
#include "VelmoraProcessor.h"

namespace
{
using velmora::ParameterDefinition;
using velmora::ParameterKind;

juce::StringArray choicesOf (const ParameterDefinition& d)
{
    juce::StringArray choices;
    for (int i = 0; i < d.numChoices; ++i)
        choices.add (d.choices[(size_t) i]);
    return choices;
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterDefinition& d)
{
    const juce::ParameterID id { d.id, 1 };
    switch (d.kind)
    {
        case ParameterKind::linear:
        case ParameterKind::frequency:
            return std::make_unique<juce::AudioParameterFloat> (id, d.name, velmora::rangeOf (d.param), d.defaultValue);
        case ParameterKind::toggle:
            // Every kind keeps its default as a float: a toggle is on above 0.5, and a choice
            // casts it to an index, so 2.0 selects the third entry.
            return std::make_unique<juce::AudioParameterBool> (id, d.name, d.defaultValue > 0.5f);
        case ParameterKind::choice:
            return std::make_unique<juce::AudioParameterChoice> (id, d.name, choicesOf (d), (int) d.defaultValue);
    }
    return nullptr;
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout VelmoraProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& d : velmora::parameterDefinitions)
        layout.add (makeParameter (d));
    return layout;
}
