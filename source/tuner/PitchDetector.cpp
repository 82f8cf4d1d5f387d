#include "PitchDetector.h"

#include <algorithm>
#include <cmath>

namespace velmora
{
namespace
{
constexpr double silenceVariance = 1.0e-8; // RMS 1e-4, about -80 dBFS
constexpr double dipThreshold = 0.12;
constexpr double refineThreshold = 0.15;
constexpr double refineTolerance = 0.025;
constexpr double shortPeriodThreshold = 0.35;
constexpr int maxMultiple = 8;
constexpr int maxLagLimit = pitch::scratchSize - 2;

// Sum of (a[j] - b[j])^2 over n samples. Each difference is taken in single precision and its
// square accumulated in double; independent accumulators let the compiler vectorise the loop.
double squaredDifference (const float* a, const float* b, int n) noexcept
{
    double acc[8] = {};
    int j = 0;
    for (; j + 8 <= n; j += 8)
        for (int k = 0; k < 8; ++k)
        {
            const float d = a[j + k] - b[j + k];
            acc[k] += (double) d * (double) d;
        }

    for (; j < n; ++j)
    {
        const float d = a[j] - b[j];
        acc[0] += (double) d * (double) d;
    }

    return ((acc[0] + acc[1]) + (acc[2] + acc[3])) + ((acc[4] + acc[5]) + (acc[6] + acc[7]));
}

// Vertex of the parabola through d'(lag - 1), d'(lag), d'(lag + 1), relative to lag.
double parabolicVertex (const double* d, int lag) noexcept
{
    const double left = d[lag - 1], mid = d[lag], right = d[lag + 1];
    const double den = left - 2.0 * mid + right;
    if (std::abs (den) <= 1.0e-15)
        return 0.0;
    return 0.5 * (left - right) / den;
}

double parabolicOffset (const double* d, int lag) noexcept
{
    return std::clamp (parabolicVertex (d, lag), -1.0, 1.0);
}

// True when d' dips deeply at a lag shorter than the shortest period in range. Such a tone lies
// above the range, and the threshold search would otherwise find a multiple of its period and
// report a note an octave or more below it. In-range tones, harmonics and all, have no dip there
// (their d' stays well above 1 below the period); the dip's depth is judged at its interpolated
// vertex, since a period between two lags leaves both neighbours well above the true minimum.
bool hasPeriodBelow (const double* d, int minLag, int maxLag) noexcept
{
    for (int lag = 2; lag < std::min (minLag, maxLag); ++lag)
    {
        if (! (d[lag] <= d[lag - 1] && d[lag] < d[lag + 1]))
            continue;

        const double offset = parabolicOffset (d, lag);
        const double depth = d[lag] - 0.25 * (d[lag - 1] - d[lag + 1]) * offset;
        if (depth < shortPeriodThreshold)
            return true;
    }
    return false;
}
} // namespace

PitchResult detectPitch (double* scratch, const float* samples, int count, double sampleRate) noexcept
{
    if (count < pitch::minWindow || count > pitch::maxWindow)
        return {};

    // The lag bounds below convert to int; a rate that is not a positive finite number has no lags.
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return {};

    const int half = count / 2;
    const int maxLag = (int) std::min ({ (double) (half - 2), std::floor (sampleRate / pitch::lowestHz), (double) maxLagLimit });
    const int minLag = std::max ((int) std::min (sampleRate / pitch::highestHz, (double) maxLagLimit), 2);

    // A sum of floats in double can only become non-finite through a non-finite sample.
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += samples[i];
    if (! std::isfinite (sum))
        return {};

    const double mean = sum / count;
    double variance = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const double centred = samples[i] - mean;
        variance += centred * centred;
    }
    if (variance / count < silenceVariance)
        return {};

    // Difference function with cumulative mean normalisation, d'(0) = 1.
    double* const d = scratch;
    d[0] = 1.0;
    double running = 0.0;
    for (int tau = 1; tau <= maxLag; ++tau)
    {
        const double diff = squaredDifference (samples, samples + tau, half);
        running += diff;
        d[tau] = running > 0.0 ? tau * diff / running : 1.0;
    }

    if (hasPeriodBelow (d, minLag, maxLag))
        return {};

    int tau = minLag;
    while (tau < maxLag && ! (d[tau] < dipThreshold))
        ++tau;
    if (tau >= maxLag)
        return {};

    while (tau + 1 < maxLag && d[tau] > d[tau + 1])
        ++tau;

    // Past a true minimum the vertex lies within half a lag. The descent can also stop at the
    // longest lag while d' still falls; a vertex beyond that lag means the period is longer than
    // the range allows, and the tone is reported as no pitch rather than pinned to the bottom.
    const int tau0 = tau;
    const double vertex = parabolicVertex (d, tau0);
    if (vertex > 1.0)
        return {};

    double period = tau0 + std::max (vertex, -1.0);

    // A dip at a multiple of the period is measured over more samples per period; accept its
    // finer estimate when it is deep and agrees with the current one.
    for (int m = 2; m <= maxMultiple; ++m)
    {
        const int centre = (int) std::round (m * period);
        if (centre + 3 >= maxLag)
            break;

        int best = centre;
        for (int lag = std::max (centre - 2, 2); lag <= centre + 2; ++lag)
            if (d[lag] < d[best])
                best = lag;

        const double offset = parabolicOffset (d, best);
        if (d[best] < refineThreshold)
        {
            const double candidate = (best + offset) / m;
            if (std::abs (candidate - period) < refineTolerance * period)
                period = candidate;
        }
    }

    const double frequency = sampleRate / period;
    if (frequency < pitch::lowestHz || frequency > pitch::highestHz)
        return {};

    return { frequency, 1.0 - d[tau0] };
}
} // namespace velmora
