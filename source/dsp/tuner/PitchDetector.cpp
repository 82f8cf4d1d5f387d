#include "PitchDetector.h"

#include "StringSpectrum.h"
#include "../MathConstants.h"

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
// Where the period found is itself the longer one (its dip the first clear one in range), the
// partials it has besides the shorter period's can be fainter still (a sampled note's third
// partial 35 dB under its second); what tells them from the noise floor is that they stand out.
constexpr double ownPartialShare = 1.0e-5;
constexpr double ownPartialTolerance = 0.005; // relative: a string's inharmonicity, not a neighbour
// A sampled note's lowest partial can lie up to some 20 cents off where its upper partials place
// it, or swell between the two segments. Where the wave repeats clearly better at the longer
// period than at the shorter one, a fundamental 30 dB under the segment's energy need only lie
// within the lowest-partial tolerance and need not stand out of a smeared spectrum, and one 25 dB
// under is a line whatever its phase does. (A bin of noise can hold 30 dB under a noisy
// segment's energy; the wave does not repeat better for it.)
constexpr double clearFundamentalShare = 1.0e-3;
constexpr double strongFundamentalShare = 3.0e-3;
constexpr double lineNeighbourBins = 3.5; // where a Blackman window's main lobe has ended
constexpr double lineProminence = 10.0;   // power over the neighbours: 10 dB
constexpr double mainsLineTolerance = 0.004;
constexpr double maxStrongHumHarmonic = 8.0; // hum and buzz are strong up to about this harmonic
constexpr double humLeakBins = 1.5;           // how near a hum harmonic a partial may be the hum's
constexpr int maxLagLimit = pitch::lagCapacity - 2;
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
// How far (relative) the lowest partial's period may differ between the two halves of the shift
// over which its phase advance is measured: one note's partial advances evenly, to a few
// hundredths of a percent in all but the faintest notes.
constexpr double unevenAdvance = 0.001;
// Below this the segments cannot tell the lowest partial from a line a few hertz away (another
// bass string ringing on): their beating makes the advance uneven for the whole note, and the
// period measurement, which the other string pulls as well, is no better. There an uneven
// advance refuses the partial only in a single clear note: a deep dip at the period and a strong
// partial (a quiet bass note beside hum, an attack).
constexpr double lowestOctaveHz = 60.0;
constexpr double clearNoteDip = 0.03;
constexpr double clearNoteShare = 0.1;
// An uneven advance is not checked for at all (the share no line can hold).
constexpr double neverRefuseUneven = 2.0;
// A line that holds this share of the energy near the period's frequency but lies off it (beyond
// the lowest-partial tolerance) is another sound that dominates the window, such as mains hum
// under a note faded almost to nothing: their common period is no note's.
constexpr double foreignLineShare = 0.3;
// The note read by the last analysis goes on where the period found is within this (relative) of
// a whole multiple of its period and that longer period's fundamental holds less than this share
// of the energy (20 dB under; a new string an octave lower holds far more).
constexpr double continuityTolerance = 0.03;
constexpr double faintLongerFundamentalShare = 0.01;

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

// The lag of the deepest d' within two lags of the centre, among the lags computed that have a
// neighbour on either side (2 to maxLag - 1); ties keep the centre, then the lower lag. 0 when no
// such lag lies within two of the centre.
int deepestLagNear (const double* d, int centre, int maxLag) noexcept
{
    const int lo = std::max (centre - 2, 2), hi = std::min (centre + 2, maxLag - 1);
    if (lo > hi)
        return 0;
    int best = std::clamp (centre, lo, hi);
    for (int lag = lo; lag <= hi; ++lag)
        if (d[lag] < d[best])
            best = lag;
    return best;
}

// The depth of the dip of d' at lag. A period between two short lags (up to twice the shortest
// period in range) leaves both well above the dip's true depth: there a local minimum's depth is
// judged at its interpolated vertex.
double dipDepth (const double* d, int lag, int minLag) noexcept
{
    if (lag >= 2 * minLag || ! (d[lag] <= d[lag - 1] && d[lag] < d[lag + 1]))
        return d[lag];
    return std::min (d[lag], d[lag] - 0.25 * (d[lag - 1] - d[lag + 1]) * parabolicOffset (d, lag));
}

// The depth of the deepest dip of d' at a lag shorter than the shortest period in range (above 1
// when there is none). A tone above the range dips deeply there, and the threshold search would
// otherwise find a multiple of its period and report a note an octave or more below it. In-range
// tones have no such dip, or (a strong upper partial) one far shallower than at their period. The
// dip's depth is judged at its interpolated vertex, since a period between two lags leaves both
// neighbours well above the true minimum; period receives that vertex's lag (0 when none).
double shortPeriodDepth (const double* d, int minLag, int maxLag, double& period) noexcept
{
    double deepest = 2.0;
    period = 0.0;
    for (int lag = 2; lag < std::min (minLag, maxLag); ++lag)
    {
        if (! (d[lag] <= d[lag - 1] && d[lag] < d[lag + 1]))
            continue;

        const double offset = parabolicOffset (d, lag);
        const double depth = d[lag] - 0.25 * (d[lag - 1] - d[lag + 1]) * offset;
        if (depth < deepest)
        {
            deepest = depth;
            period = lag + offset;
        }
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

// Energy of samples[0, n).
double energyOf (const float* samples, int n) noexcept
{
    double energy = 0.0;
    for (int i = 0; i < n; ++i)
        energy += (double) samples[i] * samples[i];
    return energy;
}

// The share of a segment's energy held by the sine whose windowed coefficient over that segment of
// length samples is given: a sine of amplitude A gives |coefficient| = A / 2 times the window's
// sum, 0.42 * length, and holds an energy of length * A^2 / 2.
double shareOf (std::complex<double> coefficient, int length, double energy) noexcept
{
    const double amplitude = std::abs (coefficient) / (0.21 * length);
    return amplitude * amplitude * 0.5 * length / energy;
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
    bool even = true; // measured over the two halves of the shift, the period agrees with itself
};

Line measureLine (const float* samples, int count, double period, double maxDeviation, bool checkEven = false) noexcept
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

    const double energy = energyOf (newer, length);
    if (! (energy > 0.0))
        return line;
    line.share = shareOf (b, length, energy);

    const double ratio = std::abs (b) / std::max (std::abs (a), 1.0e-30);
    if (ratio < minDecayRatio || ratio > maxRiseRatio)
        return line;

    const auto periodOver = [omega] (std::complex<double> from, std::complex<double> to, int samplesApart)
    {
        const double advance = std::arg (to * std::conj (from));
        const double turns = std::round ((omega * samplesApart - advance) / twoPi);
        return twoPi * samplesApart / (advance + twoPi * turns);
    };
    line.period = periodOver (a, b, shift);

    // The older segment can reach back across a string change: the new note's first moments, or
    // the last of the one before, then pull the advance. One note advances evenly.
    if (checkEven && shift >= 2)
    {
        const int firstHalf = shift / 2;
        const auto middle = windowedCoefficient (older + firstHalf, length, omega);
        const double early = periodOver (a, middle, firstHalf);
        const double late = periodOver (middle, b, shift - firstHalf);
        line.even = std::abs (early - late) <= unevenAdvance * line.period;
    }

    return line;
}

// The period of the lowest partial near the estimated period. A string's partials are sharper
// than whole multiples of it (inharmonicity), which pulls a period measurement sharp while the
// upper partials ring; the lowest partial is what the string is tuned by. Returns 0 when the
// partial is weak against the rest of the signal, or lies off the period's frequency (it is then
// not the note's own partial), or does not advance evenly across the segments while it holds at
// least unevenShare of the energy (a string change reaches into them), so the period measurement
// stands. absent: nothing at all there; foreign: a line off the period's frequency holds most of
// the energy.
double lowestPartialPeriod (const float* samples, int count, double period, bool& absent, bool* weak = nullptr,
                            double unevenShare = neverRefuseUneven, bool* foreign = nullptr) noexcept
{
    const auto line = measureLine (samples, count, period, maxPartialDeviation, unevenShare < neverRefuseUneven);
    absent = line.share < absentPartialShare;
    if (weak != nullptr)
        *weak = line.share < minPartialShare;
    if (foreign != nullptr)
        *foreign = line.period > 0.0 && line.share >= foreignLineShare && std::abs (line.period - period) >= maxPartialDeviation * period;
    if (line.share < minPartialShare || line.period <= 0.0 || (! line.even && line.share >= unevenShare))
        return 0.0;
    return std::abs (line.period - period) < maxPartialDeviation * period ? line.period : 0.0;
}

// True when the spectrum of samples[0, length) holds a line at omega, not noise: clearly above
// the spectrum on either side of it, beyond the window's main lobe (on a side only where that
// stays clear of the neighbouring partial's lobe, spacing away, and below it only above zero).
bool standsOut (const float* samples, int length, double omega, double spacing) noexcept
{
    const double away = lineNeighbourBins * twoPi / length;
    const double level = std::norm (windowedCoefficient (samples, length, omega));
    double neighbours = 0.0;
    if (omega > 1.5 * away && (spacing >= omega || spacing > 2.0 * away))
        neighbours = std::max (neighbours, std::norm (windowedCoefficient (samples, length, omega - away)));
    if (spacing > 2.0 * away)
        neighbours = std::max (neighbours, std::norm (windowedCoefficient (samples, length, omega + away)));
    return level >= lineProminence * neighbours;
}

// The period k times the given short one, where the short period's own lowest partial places it
// (the short period itself when that partial cannot be measured).
double multipleOfLowestPartial (const float* samples, int count, double shortPeriod, int k) noexcept
{
    bool absent = false;
    const double partial = lowestPartialPeriod (samples, count, shortPeriod, absent);
    return (partial > 0.0 ? partial : shortPeriod) * k;
}

// True when the spectrum holds a line at the frequency of a period k times the given short one,
// where the short period's own lowest partial says it should be: the fundamental of a note
// whose lowest partial is weak (the short period is then one of its upper partials' periods).
// A line of mains hum or of another note near that frequency is not at that exact place.
bool hasOwnFundamental (const float* samples, int count, double shortPeriod, int k, double sampleRate, double mainsHz,
                        bool repeatsBetter, double partialShare = ownFundamentalShare) noexcept
{
    const double longPeriod = multipleOfLowestPartial (samples, count, shortPeriod, k);

    const auto line = measureLine (samples, count, longPeriod, 0.06);

    // Where a harmonic of the known mains hum lies (where the partials place the line, or where
    // it lies itself), a line is the hum's residue: a faint line on any harmonic, a clear one only
    // on the low harmonics where hum and buzz are strong. A clear line high on the grid, which the
    // harmonics of a model near 50 or 60 Hz cover densely, is the note's.
    if (mainsHz > 0.0)
        for (double period : { longPeriod, line.period })
        {
            if (period <= 0.0)
                continue;
            const double hz = sampleRate / period;
            const double number = std::max (1.0, std::round (hz / mainsHz));
            if (std::abs (hz - number * mainsHz) < mainsLineTolerance * hz
                && (line.share < clearFundamentalShare || number <= maxStrongHumHarmonic))
                return false;
        }

    const bool clear = repeatsBetter && line.share >= clearFundamentalShare;
    const bool strong = repeatsBetter && line.share >= strongFundamentalShare;
    if (! (line.share >= ownFundamentalShare && (line.period > 0.0 || strong)))
        return false;
    const double tolerance = clear ? maxPartialDeviation : ownFundamentalTolerance;
    if (line.period > 0.0 && std::abs (line.period - longPeriod) >= tolerance * longPeriod)
        return false;

    const int length = count / 2;
    const float* const newest = samples + (count - length);
    const double omega = twoPi / longPeriod;
    if (! clear && ! standsOut (newest, length, omega, omega))
        return false;

    // The wave repeats at the longer period only if it has partials there besides the ones it
    // shares with the shorter period: a weak fundamental comes with its third partial (or, under
    // a period three times as long, its second or fourth). A lone faint line at half the
    // frequency, as a sample's loop can leave under a note, is not a fundamental. A partial close
    // to one of the hum's strong low harmonics may be the hum's, and proves nothing.
    const auto nearMainsHarmonic = [&] (double partialOmega)
    {
        if (! (mainsHz > 0.0))
            return false;
        const double mainsOmega = twoPi * mainsHz / sampleRate;
        const double number = std::max (1.0, std::round (partialOmega / mainsOmega));
        return number <= maxStrongHumHarmonic && std::abs (partialOmega - number * mainsOmega) < humLeakBins * twoPi / length;
    };
    const double energy = energyOf (newest, length);
    const int candidates[] = { k - 1, k + 1, 2 * k - 1, 2 * k + 1 };
    for (int c = 0; c < 4; ++c)
    {
        const int partialNumber = candidates[c];
        const double partialOmega = partialNumber * omega;
        if (partialNumber < 2 || partialNumber % k == 0 || partialOmega > 0.9 * twoPi * 0.5
            || (c == 2 && partialNumber == k + 1) || nearMainsHarmonic (partialOmega))
            continue;
        if (! (shareOf (windowedCoefficient (newest, length, partialOmega), length, energy) >= partialShare
               && standsOut (newest, length, partialOmega, omega)))
            continue;

        // At the partial's own place, not the skirt of a line beside it (a buzz harmonic).
        const double partialPeriod = longPeriod / partialNumber;
        const auto own = measureLine (samples, count, partialPeriod, 0.06);
        if (own.period > 0.0 && std::abs (own.period - partialPeriod) < ownPartialTolerance * partialPeriod)
            return true;
    }
    return false;
}

// The note the last analysis read, while it still rings: a string does not jump an octave or a
// twelfth. Where the period found is a whole multiple of the note's, and the longer period's own
// fundamental is faint (a sample's loop or a body resonance can leave a line an octave under a
// note late in its decay), or a whole fraction of it, and the note's own fundamental is there
// where its upper partials place it (a strong second partial can win the threshold search once),
// the note goes on. Returns the lag to use.
int continuedPeriod (const double* d, const float* samples, int count, int tau, double notePeriod, int minLag, int maxLag) noexcept
{
    // The note's period must lie among the lags computed (a tiny or non-finite frequency has none).
    if (! (notePeriod >= minLag && notePeriod < maxLag - 1))
        return tau;
    const double found = tau + parabolicOffset (d, tau);
    const int lag = deepestLagNear (d, (int) std::lround (notePeriod), maxLag);
    if (lag < minLag || lag + 1 >= maxLag || lag == tau)
        return tau;
    for (int k = 2; k <= maxOwnMultiple; ++k)
    {
        if (std::abs (found / notePeriod - k) < continuityTolerance * k)
        {
            const auto line = measureLine (samples, count, found, 0.06);
            if (d[lag] < dipThreshold && line.share < faintLongerFundamentalShare)
                return lag;
        }
        else if (std::abs (notePeriod / found - k) < continuityTolerance * k)
        {
            const double noteFundamental = multipleOfLowestPartial (samples, count, found, k);
            const auto line = measureLine (samples, count, noteFundamental, 0.06);
            if (d[lag] < subMultipleThreshold && line.share >= ownFundamentalShare && line.period > 0.0
                && std::abs (line.period - noteFundamental) < maxPartialDeviation * noteFundamental)
                return lag;
        }
    }
    return tau;
}

// A window that repeats nowhere clearly can still hold one string: a bright, stiff low string
// whose upper partials lie too far sharp of whole multiples for the wave to repeat. The string
// fit to the newest half's spectrum places its lowest partial; that partial's phase advance, where
// it agrees, gives the frequency more finely than the spectrum's bins. The fit's share of the
// energy beyond chance is the confidence. With no new pluck since the note read last
// (continuingHz), a fit an octave or a twelfth above it is that note with its fundamental faded
// into the noise: no reading rather than a jump.
PitchResult stiffStringPitch (double* work, const float* samples, int count, double sampleRate, double mainsHz,
                              double continuingHz) noexcept
{
    const int length = std::min (count / 2, pitch::spectrumSize);
    const auto fit = pitch::fitString (work, samples + (count - length), length, sampleRate, mainsHz);
    if (fit.hz <= 0.0)
        return {};
    for (int k = 2; k <= maxOwnMultiple && continuingHz > 0.0; ++k)
        if (std::abs (fit.hz / continuingHz - k) < continuityTolerance * k)
            return {};
    double period = sampleRate / fit.hz;
    const auto line = measureLine (samples, count, period, maxPartialDeviation);
    if (line.period > 0.0 && std::abs (line.period - period) < maxPartialDeviation * period)
        period = line.period;
    const double frequency = sampleRate / period;
    if (frequency < pitch::lowestHz || frequency > pitch::highestHz)
        return {};
    return { frequency, fit.explained };
}
// The period path: YIN over the newest half, its checks of whole fractions and multiples, the
// refinement over multiples and the lowest partial's phase advance. No pitch when the window
// gives no clear period or the period is not one string's.
PitchResult periodPitch (double* scratch, const float* samples, int count, double sampleRate, double mainsHz, double continuingHz) noexcept
{
    const int half = count / 2;
    const int maxLag = (int) std::min ({ (double) (half - 2), std::floor (sampleRate / pitch::lowestHz), (double) maxLagLimit });
    const int minLag = std::max ((int) std::min (sampleRate / pitch::highestHz, (double) maxLagLimit), 2);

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

    double shortDipPeriod = 0.0;
    const double shortDepth = shortPeriodDepth (d, minLag, maxLag, shortDipPeriod);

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
            const int multiple = deepestLagNear (d, centre, maxLag);
            if (d[multiple] < subMultipleThreshold
                && hasOwnFundamental (samples, count, shortPeriod, j, sampleRate, mainsHz, d[multiple] < 0.5 * d[shortLag]))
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

        const int best = deepestLagNear (d, centre, maxLag);
        if (d[best] <= d[best - 1] && d[best] <= d[best + 1] && d[best] < subMultipleThreshold)
        {
            subMultiple = best;
            divisor = k;
        }
    }
    tau = subMultiple > 0 ? longestOwnPeriod (subMultiple, divisor) : longestOwnPeriod (tau, maxOwnMultiple);

    if (continuingHz > 0.0)
        tau = continuedPeriod (d, samples, count, tau, sampleRate / continuingHz, minLag, maxLag);

    // Past a true minimum the vertex lies within half a lag. The descent can also stop at the
    // longest lag while d' still falls; a vertex beyond that lag means the period is longer than
    // the range allows, and the tone is reported as no pitch rather than pinned to the bottom.
    int tau0 = tau;
    double vertex = parabolicVertex (d, tau0);
    if (vertex > 1.0)
        return {};

    // A note in range whose second or third partial, above the range, outweighs its fundamental
    // dips as deeply there; it keeps its reading when the spectrum holds its fundamental where
    // that partial places it, with a partial of its own between (a tone above the range has
    // nothing at the frequency of a multiple of its period).
    // The threshold search can also stop at a multiple of that partial's period that is none of
    // the note's (three periods of the second partial), when the note's own period lies between
    // two short lags: the note is the shortest multiple of the partial's period, up to the one
    // found, whose fundamental is there.
    if (shortDepth < shortPeriodThreshold && shortDepth < d[tau0] + shortPeriodMargin)
    {
        const double found = tau0 + std::max (vertex, -1.0);
        int note = 0;
        for (int k = 2; k <= maxOwnMultiple && note == 0; ++k)
        {
            const double candidate = k == (int) std::lround (found / shortDipPeriod) ? found : k * shortDipPeriod;
            if (candidate > found + 1.0)
                break;
            const int lag = candidate == found ? tau0 : deepestLagNear (d, (int) std::lround (candidate), maxLag);
            if (lag < minLag || lag + 1 >= maxLag || d[lag] >= subMultipleThreshold)
                continue;
            const double period = lag == tau0 ? found : lag + parabolicOffset (d, lag);
            if (hasOwnFundamental (samples, count, period / k, k, sampleRate, mainsHz, false, ownPartialShare))
                note = lag;
        }
        if (note == 0)
            return {};
        if (note != tau0)
        {
            tau0 = note;
            vertex = parabolicVertex (d, tau0);
        }
    }

    double period = tau0 + std::max (vertex, -1.0);

    // A dip at a multiple of the period is measured over more samples per period; accept its
    // finer estimate when it is deep and agrees with the current one.
    for (int m = 2; m <= maxMultiple; ++m)
    {
        const int centre = (int) std::round (m * period);
        if (centre + 3 >= maxLag)
            break;

        const int best = deepestLagNear (d, centre, maxLag);

        const double offset = parabolicOffset (d, best);
        if (d[best] < refineThreshold)
        {
            const double candidate = (best + offset) / m;
            if (std::abs (candidate - period) < refineTolerance * period)
                period = candidate;
        }
    }

    bool absent = false, weak = false, foreign = false;
    const double depth = dipDepth (d, tau0, minLag);
    const double unevenShare = sampleRate / period >= lowestOctaveHz ? 0.0 : depth < clearNoteDip ? clearNoteShare : neverRefuseUneven;
    double partial = lowestPartialPeriod (samples, count, period, absent, &weak, unevenShare, &foreign);
    if (foreign)
        return {};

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
            const int best = deepestLagNear (d, centre, maxLag);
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

            const int best = deepestLagNear (d, centre, maxLag);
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

    return { frequency, 1.0 - depth };
}
} // namespace

PitchResult detectPitch (double* scratch, const float* samples, int count, double sampleRate, double mainsHz, double continuingHz) noexcept
{
    if (count < pitch::minWindow || count > pitch::maxWindow)
        return {};

    // The lag bounds below convert to int; a rate that is not a positive finite number has no lags.
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return {};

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

    const auto byPeriod = periodPitch (scratch, samples, count, sampleRate, mainsHz, continuingHz);
    if (byPeriod.frequency > 0.0)
        return byPeriod;
    return stiffStringPitch (scratch + pitch::lagCapacity, samples, count, sampleRate, mainsHz, continuingHz);
}
} // namespace velmora
