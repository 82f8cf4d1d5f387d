#include "StringSpectrum.h"

#include "PitchDetector.h"
#include "../MathConstants.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace velmora::pitch
{
namespace
{

// A plain string's B reaches about 3e-4 on a guitar's lowest plain strings and short scales; the
// grid's step moves partial 20 by under a quarter of a Hann lobe at E2.
constexpr double maxInharmonicity = 5.0e-4;
constexpr double inharmonicityStep = 2.5e-5;
// The strongest line is at most this partial of the string: a bridge pickup and a pluck near the
// bridge put the most energy in partials 2 to 4. Beyond it the string's own partials below the line
// are too few to set it apart from a denser comb that meets noise or unlearned hum by chance.
constexpr int maxPartialNumber = 4;
// A string's partials hold nearly all the energy of the window they sound in; chance, noise and a
// second sound (a chord, a string ringing on) leave clearly less.
constexpr double minExplained = 0.9;
// A comb of partials whose lobes cover more than this share of the spectrum explains noise nearly
// as well as a string: a low string in a short window is left to the period measurement.
constexpr double maxChance = 0.5;
// A string whose strongest line is its partial n, rather than a string k times higher (k dividing
// n) whose partials those would be, must show partials of its own: those that are no multiple of
// k hold at least this share of the energy (20 dB under the whole; a weak fundamental's string
// has its other partials there, and noise under a note does not reach it).
constexpr double minOwnPartialsShare = 0.01;
// The lowest partial must be a line of its own: this far over the spectrum just beyond its lobe
// (10 dB, as a line stands out of noise), and hold at least this share of the energy (50 dB under
// the window's whole; a fundamental 35 dB under the strongest partial holds about 1e-4).
constexpr double lineProminence = 10.0;
constexpr double minFirstPartialShare = 1.0e-5;
// Mains hum and buzz are strong up to about this harmonic: there the learned hum's lines are
// masked from the spectrum (what the hum tracker could not remove is not the string's). Until the
// hum is learned, a string whose lowest partial lies on one of these harmonics of 50 or 60 Hz
// (within the grids' wander, 1 %) cannot be told from hum, whose lines are a harmonic series too.
constexpr int maxStrongHumHarmonic = 8;
constexpr double mainsWander = 0.01;

// In-place radix-2 transform of n complex values (interleaved re, im).
void transform (double* x, int n) noexcept
{
    for (int i = 1, j = 0; i < n; ++i)
    {
        int bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
        {
            std::swap (x[2 * i], x[2 * j]);
            std::swap (x[2 * i + 1], x[2 * j + 1]);
        }
    }
    for (int length = 2; length <= n; length <<= 1)
    {
        const std::complex<double> step = std::polar (1.0, -2.0 * pi / length);
        for (int start = 0; start < n; start += length)
        {
            std::complex<double> w (1.0, 0.0);
            for (int k = 0; k < length / 2; ++k)
            {
                const int a = start + k, b = a + length / 2;
                const std::complex<double> u (x[2 * a], x[2 * a + 1]);
                const std::complex<double> v = w * std::complex<double> (x[2 * b], x[2 * b + 1]);
                x[2 * a] = (u + v).real();
                x[2 * a + 1] = (u + v).imag();
                x[2 * b] = (u - v).real();
                x[2 * b + 1] = (u - v).imag();
                w *= step;
            }
        }
    }
}

// The power spectrum of samples[0, count), Hann-windowed and zero-padded to spectrumSize, into
// work[spectrumSize, spectrumSize * 3 / 2]. The real sequence is transformed as spectrumSize / 2
// complex values (even samples real, odd ones imaginary) and the halves separated after, which
// halves the transform's work.
double* powerSpectrum (double* work, const float* samples, int count) noexcept
{
    std::fill (work, work + spectrumSize, 0.0);
    double mean = 0.0;
    for (int i = 0; i < count; ++i)
        mean += samples[i];
    mean /= count;
    for (int i = 0; i < count; ++i)
        work[i] = (0.5 - 0.5 * std::cos (2.0 * pi * (i + 0.5) / count)) * (samples[i] - mean);
    constexpr int half = spectrumSize / 2;
    transform (work, half);

    double* const power = work + spectrumSize;
    const std::complex<double> turn = std::polar (1.0, -2.0 * pi / spectrumSize);
    std::complex<double> twiddle (1.0, 0.0);
    for (int k = 0; k <= half; ++k)
    {
        const std::complex<double> z (work[2 * (k % half)], work[2 * (k % half) + 1]);
        const std::complex<double> mirror = std::conj (std::complex<double> (work[2 * ((half - k) % half)], work[2 * ((half - k) % half) + 1]));
        const std::complex<double> even = 0.5 * (z + mirror);
        const std::complex<double> odd = std::complex<double> (0.0, -0.5) * (z - mirror);
        power[k] = std::norm (even + twiddle * odd);
        twiddle *= turn;
    }
    return power;
}

// Clears the bins within a lobe of the mains hum's strong harmonics.
void maskMains (double* power, double mainsHz, double binHz, int lobe) noexcept
{
    if (! (mainsHz > 0.0))
        return;
    for (int h = 1; h <= maxStrongHumHarmonic; ++h)
    {
        const int centre = (int) std::lround (h * mainsHz / binHz);
        for (int k = std::max (0, centre - lobe); k <= std::min (spectrumSize / 2, centre + lobe); ++k)
            power[k] = 0.0;
    }
}

// The running sums cumulative[k] = power[0] + ... + power[k - 1], k up to spectrumSize / 2 + 1.
double* runningSums (const double* power, double* cumulative) noexcept
{
    cumulative[0] = 0.0;
    for (int k = 0; k <= spectrumSize / 2; ++k)
        cumulative[k + 1] = cumulative[k] + power[k];
    return cumulative;
}

// True when hz lies on one of the strong harmonics of 50 or 60 Hz mains.
bool onUnlearnedMains (double hz) noexcept
{
    for (double mains : { 50.0, 60.0 })
    {
        const double number = std::round (hz / mains);
        if (number >= 1.0 && number <= maxStrongHumHarmonic && std::abs (hz - number * mains) <= mainsWander * number * mains)
            return true;
    }
    return false;
}
} // namespace

StringFit fitString (double* work, const float* samples, int count, double sampleRate, double mainsHz) noexcept
{
    if (count < 2 || count > spectrumSize || ! (sampleRate > 0.0))
        return {};

    const double binHz = sampleRate / spectrumSize;
    const int lobe = (int) std::ceil (2.0 * spectrumSize / count); // a Hann window's main lobe, either side
    double* const spectrum = powerSpectrum (work, samples, count);
    maskMains (spectrum, mainsHz, binHz, lobe);
    const double* const power = spectrum;
    const double* const cumulative = runningSums (power, work); // the transform's values are no longer needed
    const int lo = std::max (1, (int) std::floor (0.5 * lowestHz / binHz));
    const int hi = std::min (spectrumSize / 2 - lobe - 1, (int) std::floor (0.45 * sampleRate / binHz));
    if (hi - lo < 8 * lobe)
        return {};
    const double total = cumulative[hi + 1] - cumulative[lo];
    if (! (total > 0.0))
        return {};
    const auto energyNear = [&] (double bin)
    {
        const int centre = (int) std::lround (bin);
        return cumulative[std::min (hi, centre + lobe) + 1] - cumulative[std::max (lo, centre - lobe)];
    };

    // The strongest line, at its parabola-refined place on the log spectrum.
    int peak = lo + 1;
    for (int k = lo + 1; k < hi; ++k)
        if (power[k] > power[peak])
            peak = k;
    double peakBin = peak;
    if (power[peak - 1] > 0.0 && power[peak + 1] > 0.0 && power[peak] > 0.0)
    {
        const double l = std::log (power[peak - 1]), m = std::log (power[peak]), r = std::log (power[peak + 1]);
        const double den = l - 2.0 * m + r;
        if (den < 0.0)
            peakBin += std::clamp (0.5 * (l - r) / den, -0.5, 0.5);
    }

    // The energy near the partials of a string with its lowest partial at firstBin, leaving out
    // every skip-th partial (0 = none); partials receives how many were summed.
    const auto combEnergy = [&] (double firstBin, double b, int skip, int& partials)
    {
        double energy = 0.0;
        partials = 0;
        for (int h = 1;; ++h)
        {
            const double bin = firstBin * h * std::sqrt (1.0 + b * h * h) / std::sqrt (1.0 + b);
            if (bin > hi)
                break;
            if (skip == 0 || h % skip != 0)
            {
                energy += energyNear (bin);
                ++partials;
            }
        }
        return energy;
    };

    StringFit best;
    for (int n = 1; n <= maxPartialNumber; ++n)
        for (double b = 0.0; b <= maxInharmonicity + 0.5 * inharmonicityStep; b += inharmonicityStep)
        {
            const double firstBin = peakBin * std::sqrt (1.0 + b) / (n * std::sqrt (1.0 + b * n * n));
            const double hz = firstBin * binHz;
            if (hz < lowestHz || hz > highestHz || firstBin < 2.0 * lobe + 1.0)
                continue; // out of range, or partials whose lobes overlap
            if (! (mainsHz > 0.0) && onUnlearnedMains (hz))
                continue;

            // The lowest partial: a line of its own, peaking where the string places it (within half
            // a lobe: the line of another sound a few hertz away, such as hum, peaks elsewhere).
            const int first = (int) std::lround (firstBin);
            int linePeak = first - lobe;
            for (int k = first - lobe; k <= first + lobe; ++k)
                if (power[k] > power[linePeak])
                    linePeak = k;
            double around = 0.0;
            for (int side : { -1, 1 })
                for (int k = first + side * (lobe + 1); k != first + side * (2 * lobe + 1); k += side)
                    if (k > lo && k < hi)
                        around = std::max (around, power[k]);
            if (2 * std::abs (linePeak - first) > lobe || power[linePeak] < lineProminence * around
                || energyNear (firstBin) < minFirstPartialShare * total)
                continue;

            int partials = 0;
            const double explained = combEnergy (firstBin, b, 0, partials);
            bool ownPartials = true;
            for (int k = 2; k <= n && ownPartials; ++k)
            {
                int others = 0;
                ownPartials = n % k != 0 || combEnergy (firstBin, b, k, others) >= minOwnPartialsShare * total;
            }
            if (! ownPartials)
                continue;
            const double chance = partials * (2.0 * lobe + 1.0) / (hi - lo + 1);
            if (chance > maxChance)
                continue;
            const double beyondChance = (explained / total - chance) / (1.0 - chance);
            if (beyondChance > best.explained)
                best = { hz, b, beyondChance };
        }

    return best.explained >= minExplained ? best : StringFit {};
}
} // namespace velmora::pitch
