/*
 * Runs AudioPath on parameter values held in the atomics of this object. The constructor connects
 * them, setParameterFromUi and loadPresetFile change them, and prepareForFile must accept a
 * channel count and rate before blocks are processed.
 */
#include "OfflinePlugin.h"

#include "core/presets/PresetLibrary.h"
#include "core/parameters/ParameterRanges.h"

#include <cmath>

namespace velmora::cli
{
OfflinePlugin::OfflinePlugin()
{
    std::array<std::atomic<float>*, numParameters> pointers {};
    for (std::size_t i = 0; i < numParameters; ++i)
    {
        // Slot i takes the default of definition i, while setters go through indexOf, so both
        // orders must agree.
        values[i].store (defaultValueOf (parameterDefinitions[i].param));
        pointers[i] = &values[i];
    }
    connectParameterValues (pointers);
}

OfflinePlugin::~OfflinePlugin()
{
    // values is destroyed before the AudioPath base, so the tuner's thread must stop here, while
    // they still exist.
    release();
}

void OfflinePlugin::setParameterFromUi (Param p, float plainValue)
{
    if (! std::isfinite (plainValue))
        return;

    const auto held = heldValueOf (p, plainValue);
    values[indexOf (p)].store (held);
    noteParameterValue (indexOf (p), held);
}

bool OfflinePlugin::loadPresetFile (const juce::File& file)
{
    // Read in full before a setting changes, so a failed read leaves them all as they were.
    const auto stored = readPresetValues (file);
    if (! stored)
        return false;

    for (const auto& d : parameterDefinitions)
        setParameterFromUi (d.param, (*stored)[indexOf (d.param)]);
    return true;
}

bool OfflinePlugin::savePresetFile (const juce::File& file) const
{
    ParameterValues current {};
    for (std::size_t i = 0; i < numParameters; ++i)
        current[i] = lastFiniteValue (i);
    return writePresetFile (makeParameterState (current), file);
}

bool OfflinePlugin::prepareForFile (int numChannels, double sampleRate)
{
    if (numChannels != 1 && numChannels != 2)
        return false;

    channels = numChannels;
    prepare (sampleRate);
    return true;
}
} // namespace velmora::cli
