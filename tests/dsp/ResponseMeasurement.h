#pragma once

#include "dsp/ChainEngine.h"
#include "core/parameters/SettingsFromParameters.h"
#include "dsp/MathConstants.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <vector>

// Measurements taken from what ChainEngine writes into its buffers.
namespace dsptest
{
using velmora::ChainEngine;
using velmora::ChainSettings;

using velmora::pi;

inline double toDb (double gain) { return 20.0 * std::log10 (gain); }
inline double fromDb (double db) { return std::pow (10.0, db / 20.0); }

// The gate switched off (its effective gain is then exactly 1) and both cuts at the far ends of
// their ranges at 48 dB/oct, so a case changes only the stage it measures.
inline ChainSettings neutralSettings()
{
    auto s = velmora::defaultChainSettings();
    s.gateOn = false;
    s.lowHz = 20.0;
    s.lowSlope = 4;
    s.highHz = 20000.0;
    s.highSlope = 4;
    s.mudDb = 0.0;
    return s;
}

// Runs the channels through the engine in place, in blocks, with one settings snapshot.
inline void process (ChainEngine& engine, const ChainSettings& s, std::vector<std::vector<float>*> channels,
                     size_t from, size_t to, int blockSize = 512)
{
    float inPeak = 0.0f, outPeak = 0.0f;
    for (size_t start = from; start < to; start += (size_t) blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, to - start);
        float* pointers[ChainEngine::maxChannels] {};
        for (size_t c = 0; c < channels.size(); ++c)
            pointers[c] = channels[c]->data() + start;
        engine.process (pointers, (int) channels.size(), n, s, nullptr, inPeak, outPeak);
    }
}

inline std::vector<float> generate (size_t length, const std::function<double (size_t)>& fn)
{
    std::vector<float> x (length);
    for (size_t i = 0; i < length; ++i)
        x[i] = (float) fn (i);
    return x;
}

// Complex amplitude of x[from, from + n) at one frequency (a single DFT bin).
inline std::complex<double> toneAt (const std::vector<float>& x, size_t from, size_t n, double frequency, double fs)
{
    std::complex<double> sum;
    const double w = 2.0 * pi * frequency / fs;
    for (size_t i = 0; i < n; ++i)
        sum += (double) x[from + i] * std::polar (1.0, -w * (double) i);
    return sum * (2.0 / (double) n);
}

// Gain in dB at one frequency, measured with a steady sine: one second to settle, then one
// second analysed. The frequency is a whole number of hertz so that the window holds whole
// periods of the tone and of every harmonic of its float rounding.
inline double measureGainDb (const ChainSettings& s, double fs, double frequency)
{
    const auto second = (size_t) fs;
    const auto input = generate (2 * second, [&] (size_t i) { return 0.5 * std::sin (2.0 * pi * frequency * (double) i / fs); });
    auto output = input;

    ChainEngine engine;
    engine.prepare (fs, s);
    process (engine, s, { &output }, 0, output.size());

    return toDb (std::abs (toneAt (output, second, second, frequency, fs)) / std::abs (toneAt (input, second, second, frequency, fs)));
}

// Largest |y[n] - y[n-1]| over [from, to): a click is a jump between two samples larger than
// any that the steady tone makes.
inline double peakStep (const std::vector<float>& y, size_t from, size_t to)
{
    double peak = 0.0;
    for (size_t i = std::max<size_t> (from, 1); i < to; ++i)
        peak = std::max (peak, std::abs ((double) y[i] - y[i - 1]));
    return peak;
}

inline double peakAbsDifference (const std::vector<float>& a, const std::vector<float>& b, size_t from, size_t to)
{
    double peak = 0.0;
    for (size_t i = from; i < to; ++i)
        peak = std::max (peak, std::abs ((double) a[i] - b[i]));
    return peak;
}
} // namespace dsptest
