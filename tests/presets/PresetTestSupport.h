#pragma once

#include "core/presets/PresetLibrary.h"
#include "core/presets/StoredXml.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ostream>

// Helpers shared by the state and preset tests: a complete snapshot of what a state or preset
// operation may change, processors in known non-default states, and a scratch preset folder.
namespace presettest
{
constexpr std::size_t numParams = velmora::numParameters;

// Everything applyStateTree, a load or a save may change: the sixteen values, the preset name,
// the dirty flag, and the full session state (which also carries any unknown children).
struct Snapshot
{
    std::array<float, numParams> values {};
    juce::String presetName;
    bool dirty = false;
    juce::MemoryBlock block;

    bool operator== (const Snapshot& o) const
    {
        return values == o.values && presetName == o.presetName && dirty == o.dirty && block == o.block;
    }
};

inline void PrintTo (const Snapshot& s, std::ostream* os)
{
    *os << "name \"" << s.presetName << "\", dirty " << s.dirty << ", values";
    for (auto v : s.values)
        *os << ' ' << v;
}

inline Snapshot snapshot (VelmoraProcessor& p)
{
    Snapshot s;
    for (std::size_t i = 0; i < numParams; ++i)
        s.values[i] = testutil::plainValue (p, velmora::parameterDefinitions[i].id);
    s.presetName = p.getPresetManager().getPresetName();
    s.dirty = p.getPresetManager().isPresetDirty();
    p.getStateInformation (s.block);
    return s;
}

// A plain value for every parameter, none of them the default, all legal.
struct PlainValue
{
    const char* id;
    float value;
};

inline constexpr std::array<PlainValue, numParams> sourceValues { {
    { "input", -6.5f },    { "output", 3.2f },     { "gateOn", 0.0f },     { "threshold", -42.3f },
    { "speed", 12.5f },    { "gateMode", 0.0f },   { "eqOn", 0.0f },       { "lowHz", 120.0f },
    { "lowSlope", 4.0f },  { "mudHz", 900.0f },    { "mudDb", -4.4f },     { "highHz", 6500.0f },
    { "highSlope", 3.0f }, { "reference", 432.0f }, { "tunerMode", 1.0f }, { "tunerMute", 0.0f },
} };

// Another legal, non-default value set, so that applying either is visible on the other.
inline constexpr std::array<PlainValue, numParams> baselineValues { {
    { "input", 1.5f },     { "output", -2.0f },    { "gateOn", 1.0f },     { "threshold", -61.0f },
    { "speed", 88.8f },    { "gateMode", 1.0f },   { "eqOn", 1.0f },       { "lowHz", 45.0f },
    { "lowSlope", 2.0f },  { "mudHz", 2000.0f },   { "mudDb", 7.7f },      { "highHz", 15000.0f },
    { "highSlope", 0.0f }, { "reference", 445.5f }, { "tunerMode", 0.0f }, { "tunerMute", 1.0f },
} };

inline void setAll (VelmoraProcessor& p, const std::array<PlainValue, numParams>& values)
{
    for (const auto& v : values)
        testutil::setPlain (p, v.id, v.value);
}

inline void expectValues (VelmoraProcessor& p, const std::array<PlainValue, numParams>& values)
{
    for (const auto& v : values)
        EXPECT_NEAR (testutil::plainValue (p, v.id), v.value, 1.0e-3f * std::max (1.0f, std::abs (v.value))) << v.id;
}

// A processor the way a user left it: baseline values, a current preset, unsaved changes.
inline void makeBaseline (VelmoraProcessor& p)
{
    setAll (p, baselineValues);
    p.getPresetManager().setPresetName ("Baseline");
    testutil::setPlain (p, Param::mudDb, 7.8f);
    ASSERT_TRUE (p.getPresetManager().isPresetDirty());
}

// The state tree of a processor holding sourceValues, as XML (the content of a state block or a
// preset file), to be edited by a test.
inline std::unique_ptr<juce::XmlElement> sourceStateXml (const juce::String& presetName = "Source")
{
    VelmoraProcessor source;
    setAll (source, sourceValues);
    auto state = source.parameters.copyState();
    state.setProperty ("presetName", presetName, nullptr);
    state.setProperty ("schemaVersion", 3, nullptr);
    state.setProperty ("presetDirty", false, nullptr);
    return velmora::createStoredXml (state);
}

inline juce::XmlElement* paramChild (juce::XmlElement& root, const juce::String& id)
{
    return root.getChildByAttribute ("id", id);
}

inline juce::MemoryBlock wrap (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

inline juce::MemoryBlock rawBlock (juce::uint32 magic, juce::uint32 length, const std::string& text, bool closingZero = true)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt ((int) magic);
    out.writeInt ((int) length);
    out.write (text.data(), text.size());
    if (closingZero)
        out.writeByte (0);
    out.flush();
    return block;
}

inline void restore (VelmoraProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// The text of a state block (between the 8-byte header and the closing zero byte).
inline std::string blockText (const juce::MemoryBlock& block)
{
    return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
}

// The text of the state block the processor writes now.
inline std::string writtenStateText (VelmoraProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return blockText (block);
}

// A fresh, empty folder per test, removed afterwards.
class ScratchFolder
{
public:
    ScratchFolder()
        : folder (juce::File::createTempFile ("velmora-presets"))
    {
        folder.createDirectory();
    }

    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    const juce::File folder;
};
} // namespace presettest
