#include "PitchDetector.h"

#include <algorithm>
#include <cmath>
#include <complex>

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
constexpr int maxSubMultiple = 4;
constexpr double subMultipleThreshold = 0.2;
constexpr double subMultipleMargin = 0.03;
constexpr double commonPeriodThreshold = 0.4;
constexpr int maxLagLimit = pitch::scratchSize - 2;
constexpr double twoPi = 6.283185307179586;
// Lowest-partial measurement: how far it may lie from the period's estimate (relative, about
// 26 cents), the least share of the segment's energy it must hold, and the level change between
// the two segments that still counts as one note decaying.
constexpr double maxPartialDeviation = 0.015;
constexpr double minPartialShare = 0.005;
constexpr double minDecayRatio = 0.5;
constexpr double maxRiseRatio = 1.15;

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

// The lag of the deepest d' within two lags of the centre (never below lag 2); ties keep the
// centre, then the lower lag.
int deepestLagNear (const double* d, int centre) noexcept
{
    int best = centre;
    for (int lag = std::max (centre - 2, 2); lag <= centre + 2; ++lag)
        if (d[lag] < d[best])
            best = lag;
    return best;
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

// Blackman-windowed Fourier coefficient of samples[0, n) at angular frequency omega (radians per
// sample), by a rotating phasor; the phase refers to samples[0].
std::complex<double> windowedCoefficient (const float* samples, int n, double omega) noexcept
{
    const double step = twoPi / (n - 1);
    const std::complex<double> rotate = std::polar (1.0, -omega);
    const std::complex<double> rotateWindow = std::polar (1.0, step);
    std::complex<double> phasor (1.0, 0.0), windowPhasor (1.0, 0.0);
    std::complex<double> sum;
    for (int i = 0; i < n; ++i)
    {
        const double c = windowPhasor.real();
        const double w = 0.42 - 0.5 * c + 0.08 * (2.0 * c * c - 1.0);
        sum += (w * samples[i]) * phasor;
        phasor *= rotate;
        windowPhasor *= rotateWindow;
    }
    return sum;
}

// The period of the lowest partial near the estimated period, from how far its phase advances between
// two overlapping segments at the newest end of the window. A string's partials are sharper than
// whole multiples of it (inharmonicity), which pulls a period measurement sharp while the upper
// partials ring; the lowest partial is what the string is tuned by. Returns 0 when the partial is
// too weak against the rest of the signal, or its level is not that of one decaying note (a new
// note arriving across the segments), so the period measurement stands.
double lowestPartialPeriod (const float* samples, int count, double period, bool& tooWeak) noexcept
{
    tooWeak = false;
    const int length = count / 2;
    // The advance is ambiguous beyond half a turn: keep that well beyond the period's error.
    const int shift = std::min (count / 4, (int) (period / (2.0 * maxPartialDeviation)));
    if (shift < 1)
        return 0.0;

    const float* const newer = samples + (count - length);
    const float* const older = newer - shift;
    const double omega = twoPi / period;
    const auto a = windowedCoefficient (older, length, omega);
    const auto b = windowedCoefficient (newer, length, omega);

    double energy = 0.0;
    for (int i = 0; i < length; ++i)
        energy += (double) newer[i] * newer[i];
    // A sine of amplitude A gives |b| = A / 2 times the window's sum, 0.42 * length, and holds
    // an energy of length * A^2 / 2.
    const double amplitude = std::abs (b) / (0.21 * length);
    if (energy <= 0.0 || amplitude * amplitude * 0.5 * length < minPartialShare * energy)
    {
        tooWeak = energy > 0.0;
        return 0.0;
    }

    const double ratio = std::abs (b) / std::max (std::abs (a), 1.0e-30);
    if (ratio < minDecayRatio || ratio > maxRiseRatio)
        return 0.0;

    const double advance = std::arg (b * std::conj (a));
    const double expected = omega * shift;
    const double turns = std::round ((expected - advance) / twoPi);
    const double measured = twoPi * shift / (advance + twoPi * turns);
    return std::abs (measured - period) < maxPartialDeviation * period ? measured : 0.0;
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

    // Difference function with cumulative mean normalisation, d'(0) = 1. Each lag compares the
    // newest half of the window with the samples tau earlier, so the estimate follows the latest
    // audio (a new note) rather than the oldest.
    double* const d = scratch;
    d[0] = 1.0;
    double running = 0.0;
    const float* const newest = samples + (count - half);
    for (int tau = 1; tau <= maxLag; ++tau)
    {
        const double diff = squaredDifference (newest - tau, newest, half);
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

    // Noise, hum or a decaying note can lift the dip at the period just above the threshold
    // while the dip at a multiple of it falls below: a dip at a whole fraction of the lag found
    // that is nearly as deep is the period (a weak fundamental leaves the dip at half its period
    // far shallower than the one at the period).
    for (int k = maxSubMultiple; k >= 2; --k)
    {
        const int centre = (int) std::lround ((double) tau / k);
        if (centre - 3 < minLag)
            continue;

        const int best = deepestLagNear (d, centre);

        if (d[best] <= d[best - 1] && d[best] <= d[best + 1] && d[best] < subMultipleThreshold
            && d[best] < d[tau] + subMultipleMargin)
        {
            tau = best;
            break;
        }
    }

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

        const int best = deepestLagNear (d, centre);

        const double offset = parabolicOffset (d, best);
        if (d[best] < refineThreshold)
        {
            const double candidate = (best + offset) / m;
            if (std::abs (candidate - period) < refineTolerance * period)
                period = candidate;
        }
    }

    bool tooWeak = false;
    double partial = lowestPartialPeriod (samples, count, period, tooWeak);

    // No energy at all at the frequency of the period found: a period common to two notes, as
    // when a string rings on under a new one a fifth or a fourth away. The note is the clearest
    // dip at a whole fraction of that period whose own lowest partial is there. A string's own
    // weak fundamental is not absent, and its harmonics leave no such dip.
    if (tooWeak)
    {
        int chosen = 0;
        for (int k = 2; k <= maxSubMultiple; ++k)
        {
            const int centre = (int) std::lround (period / k);
            if (centre - 3 < minLag)
                break;

            const int best = deepestLagNear (d, centre);
            if (d[best] <= d[best - 1] && d[best] <= d[best + 1] && d[best] < commonPeriodThreshold
                && (chosen == 0 || d[best] < d[chosen]))
                chosen = best;
        }

        if (chosen > 0)
        {
            const double candidate = chosen + parabolicOffset (d, chosen);
            bool candidateWeak = false;
            const double candidatePartial = lowestPartialPeriod (samples, count, candidate, candidateWeak);
            if (! candidateWeak)
            {
                period = candidate;
                partial = candidatePartial;
            }
        }
    }

    if (partial > 0.0)
        period = partial;

    const double frequency = sampleRate / period;
    if (frequency < pitch::lowestHz || frequency > pitch::highestHz)
        return {};

    return { frequency, 1.0 - d[tau0] };
}
} // namespace velmora
