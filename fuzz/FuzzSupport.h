#pragma once

#include "StoredStateRules.h"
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
        s.values[i] = p.getRawValue (velmora::parameterDefinitions[i].param);
    s.presetName = p.getPresetManager().getPresetName();
    s.dirty = p.getPresetManager().isPresetDirty();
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
    p.getPresetManager().setPresetName ("Baseline");
    setPlain (p, "mudDb", 7.8f);
}

// The rules' parameter table must describe the processor's parameters, or every verdict is off.
inline void requireRulesDescribe (VelmoraProcessor& p)
{
    static const bool checked = [&p]
    {
        const auto& all = p.getParameters();
        require (all.size() == (int) rules::parameters.size(), "the rules name every parameter");
        for (std::size_t i = 0; i < rules::parameters.size(); ++i)
        {
            const auto& rule = rules::parameters[i];
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (all[(int) i]);
            require (ranged != nullptr && ranged->getParameterID() == rule.id, "the rules name the parameters in order");
            const auto& range = ranged->getNormalisableRange();
            require (range.start == rule.start && range.end == rule.end && range.interval == rule.interval, "the rules have the parameters' ranges");
        }
        return true;
    }();
    juce::ignoreUnused (checked);
}

// After an accepted tree: every parameter holds a finite value inside its range, within the step
// tolerance of the value its first child stored.
inline void requireAppliedValues (VelmoraProcessor& p, const rules::Verdict& verdict)
{
    for (std::size_t i = 0; i < rules::parameters.size(); ++i)
    {
        const auto& rule = rules::parameters[i];
        const auto actual = p.parameters.getRawParameterValue (rule.id)->load();
        const auto stored = verdict.values[i];
        require (std::isfinite (actual), "applied values are finite");
        require (actual >= rule.start && actual <= rule.end, "applied values lie in their range");
        require (std::abs (actual - stored) <= 0.0021f + 1.0e-5f * std::abs (stored), "applied values are the stored ones");
    }
}

// The rules' verdict on parsed stored XML, decided without the processor's own checks; the tree
// is returned for further checks.
inline rules::Verdict judgeXml (VelmoraProcessor& p, const juce::XmlElement* xml, juce::ValueTree& tree)
{
    requireRulesDescribe (p);
    if (xml == nullptr)
        return {};

    tree = juce::ValueTree::fromXml (*xml);
    return rules::judge (tree);
}
} // namespace fuzzsupport
