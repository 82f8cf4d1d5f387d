#pragma once

#include "presets/StateTreeValidation.h"
#include "processor/VelmoraProcessor.h"

#include <juce_events/juce_events.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Shared by the harnesses: JUCE set up once on the fuzzing thread (which then plays the message
// thread), a processor in a known non-default state, and checks that abort on a broken rule so
// that libFuzzer keeps the input.
namespace fuzzsupport
{
inline void initialiseJuceOnce()
{
    // Never shut down: JUCE's shutdown list is itself a static created later, and so destroyed
    // earlier, than an initialiser living in a static here.
    static const auto* const juceInit = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceInit);
}

[[noreturn]] inline void fail (const char* rule)
{
    std::fprintf (stderr, "broken rule: %s\n", rule);
    std::abort();
}

inline void require (bool condition, const char* rule)
{
    if (! condition)
        fail (rule);
}

struct Snapshot
{
    std::array<float, velmora::numParameters> values {};
    juce::String presetName;
    bool dirty = false;
    juce::MemoryBlock block;

    bool operator== (const Snapshot& o) const
    {
        // Compared bit for bit, so that a NaN that sneaks in is a difference too.
        return std::memcmp (values.data(), o.values.data(), sizeof (values)) == 0 && presetName == o.presetName
               && dirty == o.dirty && block == o.block;
    }
};

inline Snapshot snapshot (VelmoraProcessor& p)
{
    Snapshot s;
    for (std::size_t i = 0; i < velmora::numParameters; ++i)
        s.values[i] = p.rawParameterValues[i]->load();
    s.presetName = p.getPresetName();
    s.dirty = p.isPresetDirty();
    p.getStateInformation (s.block);
    return s;
}

inline void setPlain (VelmoraProcessor& p, const char* id, float plain)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// Non-default values, a current preset and unsaved changes: a rejected input must leave all of it.
inline void makeBaseline (VelmoraProcessor& p)
{
    setPlain (p, "input", 1.5f);
    setPlain (p, "gateOn", 0.0f);
    setPlain (p, "threshold", -61.0f);
    setPlain (p, "lowHz", 45.0f);
    setPlain (p, "highSlope", 4.0f);
    setPlain (p, "reference", 445.5f);
    p.setPresetName ("Baseline");
    setPlain (p, "mudDb", 7.8f);
}

// After an accepted tree: every parameter holds a finite value inside its range, within the step
// tolerance of the value its first child stored.
inline void requireAppliedValues (VelmoraProcessor& p, const juce::ValueTree& tree)
{
    for (auto* parameter : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;

        const auto actual = p.parameters.getRawParameterValue (ranged->getParameterID())->load();
        const auto& range = ranged->getNormalisableRange();
        require (std::isfinite (actual), "applied values are finite");
        require (actual >= range.start && actual <= range.end, "applied values lie in their range");

        const auto stored = velmora::readStoredNumber (velmora::findParameterChild (tree, ranged->getParameterID()).getProperty ("value"));
        require (stored.has_value(), "an accepted tree stores a number for every parameter");
        require (std::abs (actual - *stored) <= 0.0021f + 1.0e-5f * std::abs (*stored), "applied values are the stored ones");
    }
}
// Whether parsed stored XML holds a state tree the processor accepts, decided independently of
// the processor's own restore; the tree is returned for further checks.
inline bool isAcceptableXml (VelmoraProcessor& p, const juce::XmlElement* xml, juce::ValueTree& tree)
{
    if (xml == nullptr)
        return false;

    tree = juce::ValueTree::fromXml (*xml);
    return velmora::isAcceptableStateTree (tree, p.parameters.state.getType(), p.getParameters());
}
} // namespace fuzzsupport
