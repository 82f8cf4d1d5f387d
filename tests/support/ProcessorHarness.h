#pragma once

#include "processor/VelmoraProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>

using velmora::Param;

// Small helpers for driving a real VelmoraProcessor the way a host does.
namespace testutil
{
inline juce::RangedAudioParameter& param (VelmoraProcessor& p, Param id) { return p.parameter (id); }

// Sets a parameter to a plain value the way a host's automation would.
inline void setPlain (VelmoraProcessor& p, Param id, float plain)
{
    auto& parameter = param (p, id);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain));
}

inline float plainValue (VelmoraProcessor& p, Param id) { return p.getRawValue (id); }

// By ID text, for tables that name parameters as stored files do.
inline Param paramOf (const juce::String& id)
{
    const auto* definition = velmora::findParameter (id);
    jassert (definition != nullptr);
    return definition != nullptr ? definition->param : Param::count;
}
inline juce::RangedAudioParameter& param (VelmoraProcessor& p, const juce::String& id) { return param (p, paramOf (id)); }
inline void setPlain (VelmoraProcessor& p, const juce::String& id, float plain) { setPlain (p, paramOf (id), plain); }
inline float plainValue (VelmoraProcessor& p, const juce::String& id) { return plainValue (p, paramOf (id)); }

inline double dbToGain (double db) { return std::pow (10.0, db / 20.0); }
inline double gainToDb (double g) { return 20.0 * std::log10 (g); }

// Fills every channel with fn(sampleIndex) starting at the given absolute index.
inline void fill (juce::AudioBuffer<float>& buffer, long long startIndex, const std::function<float (long long)>& fn)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, fn (startIndex + i));
}

inline float sine (double frequency, double sampleRate, long long index, float amplitude = 0.5f)
{
    return amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (double) index / sampleRate);
}

// Runs numBlocks blocks of a generated signal through the processor and returns the last block.
inline juce::AudioBuffer<float> run (VelmoraProcessor& p, int channels, int blockSize, int numBlocks,
                                     const std::function<float (long long)>& fn, long long* position = nullptr)
{
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    long long pos = position != nullptr ? *position : 0;
    for (int b = 0; b < numBlocks; ++b)
    {
        fill (buffer, pos, fn);
        p.processBlock (buffer, midi);
        pos += blockSize;
    }
    if (position != nullptr)
        *position = pos;
    return buffer;
}
} // namespace testutil
