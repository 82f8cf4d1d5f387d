#include "PeakMeter.h"
#include "dsp/MathConstants.h"

#include <algorithm>
#include <cmath>

namespace velmora::analysis
{
namespace
{

// Zeroth-order modified Bessel function of the first kind, for the Kaiser window.
double besselI0 (double x) noexcept
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 40; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}
} // namespace

PeakMeter::PeakMeter (int numChannels)
    : history ((size_t) std::max (numChannels, 0)), position ((size_t) std::max (numChannels, 0), 0)
{
    // A low-pass at the original Nyquist frequency, Kaiser-windowed, centred between the taps so
    // that every phase uses tapsPerPhase samples around the point it interpolates. Each phase is
    // normalised to unity gain at DC.
    constexpr double beta = 8.0;
    constexpr double centre = tapsPerPhase / 2.0 - 1.0; // the interpolated point lies after this tap
    for (int p = 1; p < factor; ++p)
    {
        double sum = 0.0;
        for (int j = 0; j < tapsPerPhase; ++j)
        {
            // Distance in input samples from tap j (j samples back) to the point p / factor after
            // the sample `centre` steps back.
            const double t = (centre - j) + (double) p / factor;
            const double sinc = std::sin (pi * t) / (pi * t);
            const double r = t / (tapsPerPhase / 2.0);
            const double window = std::abs (r) < 1.0 ? besselI0 (beta * std::sqrt (1.0 - r * r)) / besselI0 (beta) : 0.0;
            taps[(size_t) p][(size_t) j] = sinc * window;
            sum += sinc * window;
        }
        for (auto& tap : taps[(size_t) p])
            tap /= sum;
    }
    for (auto& h : history)
        h.fill (0.0);
}

void PeakMeter::add (const float* const* channels, int numChannels, int numSamples) noexcept
{
    const int used = std::min (numChannels, (int) history.size());
    for (int c = 0; c < used; ++c)
    {
        auto& ring = history[(size_t) c];
        int pos = position[(size_t) c];
        const float* x = channels[c];

        for (int i = 0; i < numSamples; ++i)
        {
            // A non-finite sample (a damaged float file) reads as silence here.
            const double v = std::isfinite (x[i]) ? (double) x[i] : 0.0;
            sample = std::max (sample, std::abs (v));

            pos = (pos + 1) % tapsPerPhase;
            ring[(size_t) pos] = v;
            ring[(size_t) (pos + tapsPerPhase)] = v;
            const double* const recent = ring.data() + pos + tapsPerPhase; // recent[-j]: j steps back

            for (int p = 1; p < factor; ++p)
            {
                const auto& h = taps[(size_t) p];
                double y = 0.0;
                for (int j = 0; j < tapsPerPhase; ++j)
                    y += h[(size_t) j] * recent[-j];
                between = std::max (between, std::abs (y));
            }
        }
        position[(size_t) c] = pos;
    }
}
} // namespace velmora::analysis
