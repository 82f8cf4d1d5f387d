#pragma once

#include "core/parameters/ParameterDefinitions.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace velmora::cli
{
class OfflinePlugin;

struct ParameterAssignment
{
    juce::String id; // as typed, for messages
    float plainValue = 0.0f;
    Param param = Param::input;
};

// Parses "ID=VALUE" against the parameters. VALUE is a plain value in the
// parameter's own units; choices by index or text; switches on/off/true/false/1/0.
// On failure returns nothing and sets error to a one-line message.
std::optional<ParameterAssignment> parseAssignment (const juce::String& text, juce::String& error);

// An A4 reference as --reference takes it, in Hz, checked against the parameter's range.
std::optional<double> parseReference (const juce::String& text, juce::String& error);

// Sets the value as the editor would.
void apply (OfflinePlugin& processor, const ParameterAssignment& assignment);

// Human-readable description of every parameter, one per line.
juce::String describeParameters();
} // namespace velmora::cli
