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
// A dip below the range refuses the window only when it is nearly as deep as the period found in
// range; a partial of an in-range note (a strong third partial) leaves it far shallower.
constexpr double shortPeriodMargin = 0.04;
constexpr int maxMultiple = 8;
constexpr int maxSubMultiple = 16;
constexpr double subMultipleThreshold = 0.4;
constexpr int maxCommonDivisor = 4;
constexpr int maxOwnMultiple = 3; // an octave or a twelfth below the lag found
constexpr double commonPeriodThreshold = 0.4;
// A line at the frequency of a longer period counts as that period's own fundamental only when it
// lies this close (relative) to a whole fraction of the shorter period's lowest partial; anything
// else there (mains hum, another instrument) is not the note's.
constexpr double ownFundamentalTolerance = 0.002;
// A weak fundamental holds at least this share of the energy (30 dB under the second partial
// still holds about ten times more); what a strong partial leaks to half its frequency holds far
// less, and can advance in phase exactly as a line there would.
constexpr double ownFundamentalShare = 1.0e-4;
constexpr double lineNeighbourBins = 3.5; // where a Blackman window's main lobe has ended
constexpr double lineProminence = 10.0;   // power over the neighbours: 10 dB
constexpr double mainsLineTolerance = 0.004;
constexpr int maxLagLimit = pitch::scratchSize - 2;
constexpr double twoPi = 6.283185307179586;
// Lowest-partial measurement: how far it may lie from the period's estimate (relative, about
// 26 cents), the least share of the segment's energy it must hold, and the level change between
// the two segments that still counts as one note decaying.
constexpr double maxPartialDeviation = 0.015;
constexpr double minPartialShare = 0.0005;
// Below this share of the energy the lowest partial is absent, not weak: the period is common to
// several notes (a chord, a string ringing on under the next), not a note of its own. A string's
// weak fundamental (25 dB under its second partial) holds far more.
constexpr double absentPartialShare = 1.0e-4;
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

// The depth of the deepest dip of d' at a lag shorter than the shortest period in range (above 1
// when there is none). A tone above the range dips deeply there, and the threshold search would
// otherwise find a multiple of its period and report a note an octave or more below it. In-range
// tones have no such dip, or (a strong upper partial) one far shallower than at their period. The
// dip's depth is judged at its interpolated vertex, since a period between two lags leaves both
// neighbours well above the true minimum.
double shortPeriodDepth (const double* d, int minLag, int maxLag) noexcept
{
    double deepest = 2.0;
    for (int lag = 2; lag < std::min (minLag, maxLag); ++lag)
    {
        if (! (d[lag] <= d[lag - 1] && d[lag] < d[lag + 1]))
            continue;

        const double offset = parabolicOffset (d, lag);
        deepest = std::min (deepest, d[lag] - 0.25 * (d[lag - 1] - d[lag + 1]) * offset);
    }
    return deepest;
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

// A spectral line near the frequency of period (in samples), measured at the newest end of the
// window: its share of the segment's energy and, from how far its phase advances between two
// overlapping segments, its own period (0 when its level is not that of one decaying note, as
// when a new note arrives across the segments). The advance is unambiguous within maxDeviation
// (relative) of the period.
struct Line
{
    double share = 0.0;
    double period = 0.0;
};

Line measureLine (const float* samples, int count, double period, double maxDeviation) noexcept
{
    Line line;
    const int length = count / 2;
    const int shift = std::min (count / 4, (int) (period / (2.0 * maxDeviation)));
    if (shift < 1)
        return line;

    const float* const newer = samples + (count - length);
    const float* const older = newer - shift;
    const double omega = twoPi / period;
    const auto a = windowedCoefficient (older, length, omega);
    const auto b = windowedCoefficient (newer, length, omega);

    double energy = 0.0;
    for (int i = 0; i < length; ++i)
        energy += (double) newer[i] * newer[i];
    if (! (energy > 0.0))
        return line;

    // A sine of amplitude A gives |b| = A / 2 times the window's sum, 0.42 * length, and holds
    // an energy of length * A^2 / 2.
    const double amplitude = std::abs (b) / (0.21 * length);
    line.share = amplitude * amplitude * 0.5 * length / energy;

    const double ratio = std::abs (b) / std::max (std::abs (a), 1.0e-30);
    if (ratio < minDecayRatio || ratio > maxRiseRatio)
        return line;

    const double advance = std::arg (b * std::conj (a));
    const double expected = omega * shift;
    const double turns = std::round ((expected - advance) / twoPi);
    line.period = twoPi * shift / (advance + twoPi * turns);
    return line;
}

// The period of the lowest partial near the estimated period. A string's partials are sharper
// than whole multiples of it (inharmonicity), which pulls a period measurement sharp while the
// upper partials ring; the lowest partial is what the string is tuned by. Returns 0 when the
// partial is weak against the rest of the signal, or lies off the period's frequency (it is then
// not the note's own partial), so the period measurement stands. absent: nothing at all there.
double lowestPartialPeriod (const float* samples, int count, double period, bool& absent, bool* weak = nullptr) noexcept
{
    const auto line = measureLine (samples, count, period, maxPartialDeviation);
    absent = line.share < absentPartialShare;
    if (weak != nullptr)
        *weak = line.share < minPartialShare;
    if (line.share < minPartialShare || line.period <= 0.0)
        return 0.0;
    return std::abs (line.period - period) < maxPartialDeviation * period ? line.period : 0.0;
}

// True when the spectrum holds a line at the frequency of a period k times the given short one,
// where the short period's own lowest partial says it should be: the fundamental of a note
// whose lowest partial is weak (the short period is then one of its upper partials' periods).
// A line of mains hum or of another note near that frequency is not at that exact place.
bool hasOwnFundamental (const float* samples, int count, double shortPeriod, int k, double sampleRate, double mainsHz) noexcept
{
    bool absent = false;
    double partial = lowestPartialPeriod (samples, count, shortPeriod, absent);
    if (partial <= 0.0)
        partial = shortPeriod;

    const double longPeriod = partial * k;

    // Where a harmonic of the known mains hum lies, a line is the hum's residue.
    if (mainsHz > 0.0)
    {
        const double hz = sampleRate / longPeriod;
        const double harmonic = std::max (1.0, std::round (hz / mainsHz)) * mainsHz;
        if (std::abs (hz - harmonic) < mainsLineTolerance * hz)
            return false;
    }

    const auto line = measureLine (samples, count, longPeriod, 0.06);
    if (! (line.share >= ownFundamentalShare && line.period > 0.0
           && std::abs (line.period - longPeriod) < ownFundamentalTolerance * longPeriod))
        return false;

    // A line, not noise that happens to advance at that rate: clearly above the spectrum on either
    // side of it, beyond the window's main lobe (above it only where that stays clear of the
    // next partial's lobe, and below it only above zero).
    const int length = count / 2;
    const float* const newest = samples + (count - length);
    const double omega = twoPi / longPeriod, away = lineNeighbourBins * twoPi / length;
    const double level = std::norm (windowedCoefficient (newest, length, omega));
    double neighbours = 0.0;
    if (omega > 1.5 * away)
        neighbours = std::max (neighbours, std::norm (windowedCoefficient (newest, length, omega - away)));
    if (omega > 2.0 * away)
        neighbours = std::max (neighbours, std::norm (windowedCoefficient (newest, length, omega + away)));
    return level >= lineProminence * neighbours;
}
} // namespace

PitchResult detectPitch (double* scratch, const float* samples, int count, double sampleRate, double mainsHz) noexcept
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

    const double shortDepth = shortPeriodDepth (d, minLag, maxLag);

    int tau = minLag;
    while (tau < maxLag && ! (d[tau] < dipThreshold))
        ++tau;
    if (tau >= maxLag)
        return {};

    while (tau + 1 < maxLag && d[tau] > d[tau + 1])
        ++tau;

    // Hum, noise or a decaying note can lift the dip at the period above the threshold while the
    // dip at a multiple of it, where the interference happens to repeat as well, falls below. The
    // period is then the shortest clear dip at a whole fraction of the lag found; the longest
    // multiple of that whose own fundamental the spectrum holds, where the shorter period's
    // partials place it (a weak fundamental, 25 dB under the second partial, leaves the dip at
    // half its period about as clear; mains hum near a multiple's frequency is not at that place).
    // The same holds for the lag found itself: when the fundamental lies some 25 dB under the
    // second partial the threshold search stops at half the period, and the spectrum holds the
    // fundamental where the partials place it.
    const auto longestOwnPeriod = [&] (int shortLag, int maxJ)
    {
        const double shortPeriod = shortLag + parabolicOffset (d, shortLag);
        for (int j = maxJ; j >= 2; --j)
        {
            const int centre = (int) std::lround (j * shortPeriod);
            if (centre + 3 >= maxLag)
                continue;
            const int multiple = deepestLagNear (d, centre);
            if (d[multiple] < subMultipleThreshold && hasOwnFundamental (samples, count, shortPeriod, j, sampleRate, mainsHz))
                return multiple;
        }
        return shortLag;
    };

    int subMultiple = 0, divisor = 0;
    for (int k = maxSubMultiple; k >= 2 && subMultiple == 0; --k)
    {
        const int centre = (int) std::lround ((double) tau / k);
        if (centre - 3 < minLag)
            continue;

        const int best = deepestLagNear (d, centre);
        if (d[best] <= d[best - 1] && d[best] <= d[best + 1] && d[best] < subMultipleThreshold)
        {
            subMultiple = best;
            divisor = k;
        }
    }
    tau = subMultiple > 0 ? longestOwnPeriod (subMultiple, divisor) : longestOwnPeriod (tau, maxOwnMultiple);

    // Past a true minimum the vertex lies within half a lag. The descent can also stop at the
    // longest lag while d' still falls; a vertex beyond that lag means the period is longer than
    // the range allows, and the tone is reported as no pitch rather than pinned to the bottom.
    const int tau0 = tau;
    const double vertex = parabolicVertex (d, tau0);
    if (vertex > 1.0)
        return {};

    if (shortDepth < shortPeriodThreshold && shortDepth < d[tau0] + shortPeriodMargin)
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

    bool absent = false, weak = false;
    double partial = lowestPartialPeriod (samples, count, period, absent, &weak);

    // A fundamental this weak is a string's only when its wave nearly repeats at half or a third
    // of the period; a chord whose common period happens to meet some faint low sound there (a
    // body's thump) leaves no such dip.
    if (weak && ! absent)
    {
        bool repeats = false;
        for (int k = 2; k <= maxCommonDivisor && ! repeats; ++k)
        {
            const int centre = (int) std::lround (period / k);
            if (centre - 3 < minLag)
                break;
            const int best = deepestLagNear (d, centre);
            repeats = d[best] <= d[best - 1] && d[best] <= d[best + 1] && d[best] < subMultipleThreshold;
        }
        if (! repeats)
            return {};
    }

    // No energy at all at the frequency of the period found: a period common to several notes,
    // as when a string rings on under a new one a fifth or a fourth away, or a strummed chord.
    // The note is the clearest dip at a whole fraction of that period whose own lowest partial
    // is there; failing that there is no single pitch, and no note lower than those sounding is
    // shown. A string's own weak fundamental is not absent.
    if (absent)
    {
        int chosen = 0;
        for (int k = 2; k <= maxCommonDivisor; ++k)
        {
            const int centre = (int) std::lround (period / k);
            if (centre - 3 < minLag)
                break;

            const int best = deepestLagNear (d, centre);
            if (d[best] <= d[best - 1] && d[best] <= d[best + 1] && d[best] < commonPeriodThreshold
                && (chosen == 0 || d[best] < d[chosen]))
                chosen = best;
        }
        if (chosen == 0)
            return {};

        const double candidate = chosen + parabolicOffset (d, chosen);
        bool candidateAbsent = false;
        const double candidatePartial = lowestPartialPeriod (samples, count, candidate, candidateAbsent);
        if (candidateAbsent)
            return {};
        period = candidate;
        partial = candidatePartial;
    }

    if (partial > 0.0)
        period = partial;

    const double frequency = sampleRate / period;
    if (frequency < pitch::lowestHz || frequency > pitch::highestHz)
        return {};

    return { frequency, 1.0 - d[tau0] };
}
} // namespace velmora
