#pragma once

#include <juce_core/juce_core.h>

namespace velmora
{
// Position of the listed preset file whose base name is exactly the name, letter case included,
// or -1. This is how the strip recognises the current preset's file.
int indexOfPresetNamed (const juce::Array<juce::File>& files, const juce::String& name);
} // namespace velmora
