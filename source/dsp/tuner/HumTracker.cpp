#include "HumTracker.h"
#include "../MathConstants.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numeric>

namespace velmora
{
namespace
{
// How far the grid frequency may stray from 50 or 60 Hz: a weak grid or a generator wanders by up
// to about a hertz. The search for it reaches a little further.
constexpr double mainsToleranceHz = 1.0;
constexpr double searchRangeHz = 1.05;
constexpr double searchStepHz = 0.01;
// While a note sounds the hum can still be learned from the harmonics that lie clear of the note's
// partials (as far as a projection over half a window leaks, plus how far a harmonic may move with
// the mains frequency), when two analyses in a row agree on its frequency. Such a model gives way
// to the first one learned from hum alone.
constexpr double partialClearanceHz = 20.0;
constexpr double alongsideAgreementHz = 0.05;
constexpr int minClearHarmonics = 3;
// What leaks from a note's partials into the harmonics clear of them stays some 45 dB under the
// note; hum worth learning there holds more of the window's power than this. Once the note is
// gone, such a model stays only while the window still holds it.
constexpr double minAlongsideShare = 3.0e-4;
constexpr double minModelPresence = 0.5;
// Share of the window's power the hum must explain to be learned: it stands about 10 dB above
// everything else. The tail of a note near a hum harmonic (a note at three times the mains
// frequency) leaks into the fit and pulls its frequency; a model learned from it leaves a residue
// that reads as a note at the mains frequency.
constexpr double humShare = 0.9;
constexpr double steadyDb = 0.3;           // level change between windows of a steady background
constexpr double steadyHalvesDb = 0.5;     // hum level difference between the halves of one window
constexpr double maxRiseOverModel = 4.0;   // power ratio: above this a window is a note, not hum
constexpr double humHzUncertainty = 0.001;  // of a freshly learned frequency
constexpr double driftHzPerSecond = 0.001;  // added uncertainty per second since then
constexpr double maxModelAgeSeconds = 60.0;
// A grid's frequency moves by hundredths of a hertz over seconds. A fit that strays further from
// the hum's settled frequency is a note's tail pulling it, not the hum. The settled frequency
// follows the learned fits slowly, so one such fit that slips through does not shut out the
// true hum after it.
constexpr double relearnToleranceHz = 0.03;
constexpr double relearnDriftHzPerSecond = 0.01;
constexpr double settleRate = 0.25;
// Hum has no attack: it is what the quietest windows hold. A steady tone well above the quietest
// level of the last seconds (a bass note at G1 or B1 held by a sustainer) is a note, however
// much it looks like hum. The quietest level follows a fall at once and a rise slowly; digital
// silence does not count.
constexpr double floorMarginDb = 6.0;
// Mains interference is a series on the mains frequency itself: a strong fundamental, or buzz's
// odd harmonics. A steady note at a whole multiple of it (at 100 Hz, or 780 Hz as G5 lies to
// 60 Hz) puts its power only on multiples of that multiple; the harmonics within 10 dB of the
// strongest must have no common divisor. And hum is quiet: a window louder than this is playing.
constexpr double significantHarmonicRatio = 0.1;
constexpr double loudestHumPower = 1.0e-3; // -30 dBFS RMS

// True when the harmonics within significantHarmonicRatio of the strongest one have no common
// divisor above 1.
bool isMainsSeries (const double* re, const double* im, int harmonics) noexcept
{
    double strongest = 0.0;
    for (int k = 1; k <= harmonics; ++k)
        strongest = std::max (strongest, re[k - 1] * re[k - 1] + im[k - 1] * im[k - 1]);

    int divisor = 0;
    for (int k = 1; k <= harmonics; ++k)
        if (strongest > 0.0 && re[k - 1] * re[k - 1] + im[k - 1] * im[k - 1] >= significantHarmonicRatio * strongest)
            divisor = std::gcd (divisor, k);
    return divisor == 1;
}

// True when harmonic k of the mains lies clear of every partial of a note at noteHz.
bool clearOfNote (int k, double nominalHz, double noteHz) noexcept
{
    if (! (noteHz > 0.0))
        return true;
    const double hz = k * nominalHz;
    const double nearest = std::max (1.0, std::round (hz / noteHz)) * noteHz;
    return std::abs (hz - nearest) >= partialClearanceHz + k * searchRangeHz;
}
constexpr double floorRiseDbPerSecond = 1.5;
constexpr double silenceDb = -130.0;

double levelDb (double power) noexcept { return 10.0 * std::log10 (power + 1.0e-20); }
} // namespace

void HumTracker::prepare (int windowSize)
{
    half = windowSize / 2;
    hann.resize ((size_t) half);
    for (int n = 0; n < half; ++n)
        hann[(size_t) n] = 0.5 - 0.5 * std::cos (twoPi * (n + 0.5) / half);
    reset();
}

void HumTracker::reset() noexcept
{
    modelValid = false;
    modelHz = 0.0;
    settledHz = 0.0;
    modelHarmonics = 0;
    modelRe.fill (0.0);
    modelIm.fill (0.0);
    modelPower = 0.0;
    modelIndex = 0;
    previousRawDb = -200.0;
    floorDb = -200.0;
    floorKnown = false;
    floorIndex = 0;
    modelAlongside = false;
    alongsideHz = 0.0;
    alongsideIndex = 0;
}

// Hann-weighted projections of x[offset .. offset + half) on the harmonics of hz, with the phase
// referenced to x[0]: for a component a cos(w m + p) at exactly harmonic k, re + i im = a e^(ip).
void HumTracker::project (const float* x, int n, int offset, double sampleRate, double hz, int harmonics, double* re,
                          double* im) const noexcept
{
    double windowSum = 0.0;
    for (int i = 0; i < n; ++i)
        windowSum += hann[(size_t) i];

    for (int k = 1; k <= harmonics; ++k)
    {
        const double w = twoPi * k * hz / sampleRate;
        std::complex<double> phasor = std::polar (1.0, -w * offset);
        const std::complex<double> step = std::polar (1.0, -w);
        std::complex<double> sum = 0.0;
        for (int i = 0; i < n; ++i)
        {
            sum += (double) x[offset + i] * hann[(size_t) i] * phasor;
            phasor *= step;
        }
        sum *= 2.0 / windowSum;
        re[k - 1] = sum.real();
        im[k - 1] = sum.imag();
    }
}

HumTracker::Fit HumTracker::fitMains (const float* x, int count, double sampleRate, double nominalHz, std::int64_t startIndex,
                                      double noteHz) noexcept
{
    Fit fit;
    fit.harmonics = std::min (maxHarmonics, (int) (std::min (highestHarmonicHz, 0.45 * sampleRate) / (nominalHz + searchRangeHz)));
    if (fit.harmonics < 1)
        return fit;
    for (int k = 1; k <= fit.harmonics; ++k)
        if (clearOfNote (k, nominalHz, noteHz))
            ++fit.clearHarmonics;
        else
            fit.hidden[(size_t) k - 1] = true;

    std::array<double, maxHarmonics> aRe {}, aIm {}, bRe {}, bIm {};
    project (x, half, 0, sampleRate, nominalHz, fit.harmonics, aRe.data(), aIm.data());
    project (x, half, count - half, sampleRate, nominalHz, fit.harmonics, bRe.data(), bIm.data());

    // Between the two halves harmonic k advances in phase by 2 pi k offset gap / rate. One
    // harmonic alone is ambiguous over the range; all of them together (whichever carry the
    // hum: a strong fundamental, or the odd harmonics of buzz) agree only at the true offset.
    const double gap = count - half;
    std::array<std::complex<double>, maxHarmonics> cross {};
    for (int k = 1; k <= fit.harmonics; ++k)
        if (! fit.hidden[(size_t) k - 1])
            cross[(size_t) k - 1] = std::complex<double> (bRe[(size_t) k - 1], bIm[(size_t) k - 1])
                                    * std::conj (std::complex<double> (aRe[(size_t) k - 1], aIm[(size_t) k - 1]));

    double bestOffset = 0.0, bestScore = -1.0;
    const int steps = (int) std::lround (searchRangeHz / searchStepHz);
    for (int step = -steps; step <= steps; ++step)
    {
        const double offset = step * searchStepHz;
        const std::complex<double> turn = std::polar (1.0, -twoPi * offset * gap / sampleRate);
        std::complex<double> rotate = turn;
        double score = 0.0;
        for (int k = 1; k <= fit.harmonics; ++k)
        {
            score += (cross[(size_t) k - 1] * rotate).real();
            rotate *= turn;
        }
        if (score > bestScore)
        {
            bestScore = score;
            bestOffset = offset;
        }
    }
    if (! (bestScore > 0.0))
        return fit;

    // Then finely, from the advances left at the coarse frequency.
    const double coarseHz = nominalHz + bestOffset;
    project (x, half, 0, sampleRate, coarseHz, fit.harmonics, aRe.data(), aIm.data());
    project (x, half, count - half, sampleRate, coarseHz, fit.harmonics, bRe.data(), bIm.data());
    double weighted = 0.0, weights = 0.0;
    for (int k = 1; k <= fit.harmonics; ++k)
    {
        if (fit.hidden[(size_t) k - 1])
            continue;
        const std::complex<double> a (aRe[(size_t) k - 1], aIm[(size_t) k - 1]), b (bRe[(size_t) k - 1], bIm[(size_t) k - 1]);
        const double weight = std::abs (a) * std::abs (b);
        weighted += weight * std::arg (b * std::conj (a)) * sampleRate / (twoPi * k * gap);
        weights += weight;
    }
    if (! (weights > 0.0))
        return fit;

    fit.hz = coarseHz + weighted / weights;
    fit.locked = std::abs (fit.hz - nominalHz) <= mainsToleranceHz;

    // Amplitudes and phases at the measured frequency: the two halves averaged.
    double powerA = 0.0, powerB = 0.0;
    for (int k = 1; k <= fit.harmonics; ++k)
    {
        if (fit.hidden[(size_t) k - 1])
            continue;
        powerA += std::norm (std::complex<double> (aRe[(size_t) k - 1], aIm[(size_t) k - 1]));
        powerB += std::norm (std::complex<double> (bRe[(size_t) k - 1], bIm[(size_t) k - 1]));
        // Projected at the coarse frequency, each half's phase has run on by the small
        // difference to the measured one up to its centre: take that back, then average.
        const double w = twoPi * k * fit.hz / sampleRate;
        const double wc = twoPi * k * coarseHz / sampleRate;
        const std::complex<double> older = std::complex<double> (aRe[(size_t) k - 1], aIm[(size_t) k - 1]) * std::polar (1.0, (wc - w) * 0.5 * half);
        const std::complex<double> newer = std::complex<double> (bRe[(size_t) k - 1], bIm[(size_t) k - 1]) * std::polar (1.0, (wc - w) * (gap + 0.5 * half));
        const std::complex<double> local = 0.5 * (older + newer);
        const auto atZero = local * std::polar (1.0, -w * (double) startIndex);
        fit.re[(size_t) k - 1] = atZero.real();
        fit.im[(size_t) k - 1] = atZero.imag();
        fit.power += 0.5 * std::norm (local);
    }
    fit.steady = std::abs (levelDb (powerA) - levelDb (powerB)) < steadyHalvesDb;
    return fit;
}

void HumTracker::learnAlongside (const float* x, int count, double sampleRate, std::int64_t startIndex, std::int64_t endIndex,
                                 double noteHz, double variance) noexcept
{
    const auto f50 = fitMains (x, count, sampleRate, 50.0, startIndex, noteHz);
    const auto f60 = fitMains (x, count, sampleRate, 60.0, startIndex, noteHz);
    const auto& fit = (f50.locked && ! f60.locked) || (f50.locked == f60.locked && f50.power >= f60.power) ? f50 : f60;

    const bool agrees = alongsideIndex > 0 && endIndex - alongsideIndex <= 2 * (count - half)
                        && std::abs (fit.hz - alongsideHz) <= alongsideAgreementHz;
    alongsideHz = fit.hz;
    alongsideIndex = endIndex;

    if (fit.locked && fit.steady && agrees && fit.clearHarmonics >= minClearHarmonics && fit.power >= minAlongsideShare * variance
        && fit.power <= loudestHumPower && isMainsSeries (fit.re.data(), fit.im.data(), fit.harmonics))
    {
        settledHz = fit.hz;
        adoptModel (fit, endIndex, true);
    }
}

void HumTracker::adoptModel (const Fit& fit, std::int64_t endIndex, bool alongside) noexcept
{
    modelAlongside = alongside;
    modelValid = true;
    modelHz = fit.hz;
    modelHarmonics = fit.harmonics;
    modelRe = fit.re;
    modelIm = fit.im;
    modelPower = fit.power;
    modelIndex = endIndex;
}

HumTracker::Result HumTracker::process (const float* x, float* out, int count, double sampleRate, std::int64_t endIndex,
                                        double noteHz) noexcept
{
    Result result;
    const std::int64_t startIndex = endIndex - count;

    double mean = 0.0;
    for (int i = 0; i < count; ++i)
        mean += x[i];
    mean /= count;
    double variance = 0.0;
    for (int i = 0; i < count; ++i)
        variance += (x[i] - mean) * (x[i] - mean);
    variance /= count;
    result.rawLevelDb = levelDb (variance);

    const bool usable = count == 2 * half && std::isfinite (variance) && sampleRate > 0.0;

    // The quietest level of the last seconds.
    if (usable && result.rawLevelDb > silenceDb)
    {
        const double elapsed = floorKnown ? (double) std::max<std::int64_t> (0, endIndex - floorIndex) / sampleRate : 0.0;
        floorDb = ! floorKnown || result.rawLevelDb < floorDb ? result.rawLevelDb
                                                               : std::min (result.rawLevelDb, floorDb + floorRiseDbPerSecond * elapsed);
        floorKnown = true;
        floorIndex = endIndex;
    }
    const bool nearFloor = floorKnown && result.rawLevelDb <= floorDb + floorMarginDb;

    if (usable && variance > 1.0e-14)
    {
        const auto f50 = fitMains (x, count, sampleRate, 50.0, startIndex);
        const auto f60 = fitMains (x, count, sampleRate, 60.0, startIndex);
        const auto& fit = (f50.locked && ! f60.locked) || (f50.locked == f60.locked && f50.power >= f60.power) ? f50 : f60;

        const bool firstAlone = ! modelValid || modelAlongside;
        const bool steady = std::abs (result.rawLevelDb - previousRawDb) < steadyDb;
        const bool quietEnough = modelValid && fit.power <= maxRiseOverModel * modelPower;
        const double sinceLearned = (double) (endIndex - modelIndex) / sampleRate;
        const bool sameHum = firstAlone || std::abs (fit.hz - settledHz) <= relearnToleranceHz + relearnDriftHzPerSecond * sinceLearned;
        if (fit.locked && sameHum && nearFloor && fit.power >= humShare * variance
            && isMainsSeries (fit.re.data(), fit.im.data(), fit.harmonics)
            && fit.power <= loudestHumPower && fit.steady
            && (firstAlone || steady || quietEnough))
        {
            settledHz = ! firstAlone ? settledHz + settleRate * (fit.hz - settledHz) : fit.hz;
            adoptModel (fit, endIndex, false);
            result.learned = true;
        }
        else if (noteHz > 0.0 && (! modelValid || modelAlongside))
            learnAlongside (x, count, sampleRate, startIndex, endIndex, noteHz, variance);
        else if (modelAlongside && noteHz <= 0.0)
        {
            // The note is gone: keep the model only if the window holds it at its predicted phase.
            const auto& same = std::abs (modelHz - 50.0) < std::abs (modelHz - 60.0) ? f50 : f60;
            double agreement = 0.0, norm = 0.0;
            for (int k = 1; k <= std::min (modelHarmonics, same.harmonics); ++k)
            {
                const double w = twoPi * k * (same.hz - modelHz) / sampleRate;
                const auto predicted = std::complex<double> (modelRe[(size_t) k - 1], modelIm[(size_t) k - 1]);
                const auto found = std::complex<double> (same.re[(size_t) k - 1], same.im[(size_t) k - 1]) * std::polar (1.0, w * (double) startIndex);
                agreement += (found * std::conj (predicted)).real();
                norm += std::norm (predicted);
            }
            if (! (agreement >= minModelPresence * norm))
                modelValid = modelAlongside = false;
        }
    }
    previousRawDb = result.rawLevelDb;

    const double age = (double) (endIndex - modelIndex) / sampleRate;
    if (modelValid && age > maxModelAgeSeconds)
        modelValid = false;

    // The longer a note lasts, the less certain the phase of the hum's higher harmonics: subtract
    // only those whose predicted phase is still within about half a radian.
    int harmonics = modelValid ? modelHarmonics : 0;
    if (modelValid && age > 0.0)
        harmonics = std::min (harmonics, (int) (0.5 / (twoPi * (humHzUncertainty + driftHzPerSecond * age) * age + 1.0e-12)));

    if (modelValid)
    {
        double residue = 0.0;
        for (int k = std::max (harmonics, 0) + 1; k <= modelHarmonics; ++k)
            residue += 0.5 * (modelRe[(size_t) k - 1] * modelRe[(size_t) k - 1] + modelIm[(size_t) k - 1] * modelIm[(size_t) k - 1]);
        if (residue > 0.0)
            result.residueLevelDb = levelDb (residue);
    }

    std::copy (x, x + count, out);
    if (harmonics >= 1 && usable)
    {
        for (int k = 1; k <= harmonics; ++k)
        {
            const double w = twoPi * k * modelHz / sampleRate;
            const std::complex<double> amplitude (modelRe[(size_t) k - 1], modelIm[(size_t) k - 1]);
            std::complex<double> phasor = amplitude * std::polar (1.0, w * (double) startIndex);
            const std::complex<double> step = std::polar (1.0, w);
            for (int i = 0; i < count; ++i)
            {
                out[i] -= (float) phasor.real();
                phasor *= step;
            }
        }
        result.removed = true;
    }

    if (result.removed)
    {
        double m = 0.0, v = 0.0;
        for (int i = 0; i < count; ++i)
            m += out[i];
        m /= count;
        for (int i = 0; i < count; ++i)
            v += (out[i] - m) * (out[i] - m);
        result.cleanLevelDb = levelDb (v / count);
    }
    else
        result.cleanLevelDb = result.rawLevelDb;
    return result;
}
} // namespace velmora
