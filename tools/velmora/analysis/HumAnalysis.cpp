/*
 * Samples pushed through the tap come back decimated through receive(), which fills a ring and,
 * once it is full, starts analyseWindow() every hopSize values. A window from which the tracker
 * learned adds its harmonic powers to one of two running sums, for 50 or 60 Hz mains. finish()
 * averages the fuller sum into the report and leaves report.hum untouched when too little hum was
 * heard.
 */
#include "HumAnalysis.h"
#include "dsp/MathConstants.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace velmora::analysis
{
namespace
{

double powerDb (double power) { return 10.0 * std::log10 (power); }
} // namespace

HumAnalysis::HumAnalysis (double sampleRate)
    : ring ((size_t) windowSize),
      window ((size_t) windowSize),
      cleaned ((size_t) windowSize),
      hann ((size_t) windowSize)
{
    tap.prepare (sampleRate);
    tap.beginBlock (true);
    // Read back after prepare() because the tap decimates: harmonic frequencies and durations
    // below count in this rate, not the take's.
    rate = tap.getSampleRate();

    for (int n = 0; n < windowSize; ++n)
    {
        // The half-sample offset keeps the window symmetric, and its sum is needed later to turn a
        // projection back into an amplitude.
        hann[(size_t) n] = 0.5 - 0.5 * std::cos (twoPi * (n + 0.5) / windowSize);
        hannSum += hann[(size_t) n];
    }
    tracker.prepare (windowSize);
}

void HumAnalysis::add (const float* x, int numSamples) noexcept
{
    // Non-finite samples become silence, as the plug-in treats them before the tap.
    for (int i = 0; i < numSamples; ++i)
        tap.push (std::isfinite (x[i]) ? (double) x[i] : 0.0);
    tap.endBlock();
}

void HumAnalysis::Tap::send (const float* values, int count) noexcept { analysis.receive (values, count); }

void HumAnalysis::receive (const float* values, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        ring[(size_t) ringPos] = values[i];
        ringPos = (ringPos + 1) % windowSize;
        filled = std::min (filled + 1, windowSize);
        ++received;
        // sinceLast also counts while the ring first fills, so the first window does not wait for
        // another hop after that.
        if (++sinceLast >= hopSize && filled == windowSize)
        {
            sinceLast = 0;
            analyseWindow();
        }
    }
}

void HumAnalysis::analyseWindow() noexcept
{
    // Oldest first: the ring's write position holds the oldest sample.
    std::copy (ring.begin() + ringPos, ring.end(), window.begin());
    std::copy (ring.begin(), ring.begin() + ringPos, window.begin() + (windowSize - ringPos));

    const auto result = tracker.process (window.data(), cleaned.data(), windowSize, rate, received);
    if (! result.learned)
        return;

    const double hz = tracker.mainsHz();
    // The nearer mains frequency takes the window; exactly 55 Hz would go to 60.
    auto& sums = std::abs (hz - 50.0) < std::abs (hz - 60.0) ? sums50 : sums60;
    ++sums.windows;
    sums.hz += hz;

    // Each harmonic's amplitude from a Hann-weighted projection at its frequency; a sine of
    // amplitude a gives |sum| = a / 2 times the window's sum.
    const int harmonics = std::min (HumTracker::maxHarmonics, (int) (std::min (HumTracker::highestHarmonicHz, 0.45 * rate) / hz));
    for (int k = 1; k <= harmonics; ++k)
    {
        const std::complex<double> step = std::polar (1.0, -twoPi * k * hz / rate);
        std::complex<double> phasor (1.0, 0.0), sum;
        for (int n = 0; n < windowSize; ++n)
        {
            sum += ((double) window[(size_t) n] * hann[(size_t) n]) * phasor;
            phasor *= step;
        }
        const double amplitude = 2.0 * std::abs (sum) / hannSum;
        // A sine's power is half its squared amplitude: 0.01 adds 0.00005, about -43 dB.
        sums.power[(size_t) k - 1] += 0.5 * amplitude * amplitude;
    }
}

void HumAnalysis::finish (NoiseReport& report) const
{
    // A tie goes to 50 Hz, and the other sum is ignored.
    const auto& sums = sums50.windows >= sums60.windows ? sums50 : sums60;
    if (sums.windows < minWindows)
        return;

    HumReport hum;
    hum.fundamentalHz = sums.hz / sums.windows;
    hum.mainsHz = &sums == &sums50 ? 50.0 : 60.0;
    // Counted in hops rather than window lengths, so that overlapping windows do not count the
    // same audio twice.
    hum.secondsHeard = (double) sums.windows * hopSize / rate;

    double total = 0.0;
    for (double p : sums.power)
        total += p / sums.windows;
    // Written as a negation so that NaN returns here too, before the logarithm.
    if (! (total > 0.0))
        return;
    hum.levelDbfs = powerDb (total);

    for (int k = 1; k <= HumTracker::maxHarmonics; ++k)
    {
        // Divided by all the windows, so a harmonic beyond the frequency limit in some of them
        // counts as zero there.
        const double p = sums.power[(size_t) k - 1] / sums.windows;
        if (p > 0.0 && powerDb (p) >= hum.levelDbfs - listedBelowTotalDb)
            hum.harmonics.push_back ({ k, k * hum.fundamentalHz, powerDb (p) });
    }
    report.hum = hum;
}
} // namespace velmora::analysis
