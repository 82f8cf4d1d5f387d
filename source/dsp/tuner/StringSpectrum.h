#pragma once

namespace velmora::pitch
{
// Points of the zero-padded spectrum the string fit analyses; its work area holds twice as many
// doubles (the complex transform).
constexpr int spectrumSize = 8192;
constexpr int spectrumScratch = 2 * spectrumSize;

// A plucked string's partials as the spectrum shows them: partial h at h * f * sqrt (1 + B h^2)
// / sqrt (1 + B), f being the lowest partial's frequency and B the string's inharmonicity.
struct StringFit
{
    double hz = 0.0;            // the lowest partial; 0 = no string explains the spectrum
    double inharmonicity = 0.0; // B
    double explained = 0.0;     // share of the energy in the partials beyond what chance gives
};

// Fits a stiff string to the newest count samples (count <= spectrumSize): a Hann-windowed,
// zero-padded power spectrum, then every string whose partial series runs through the strongest
// line (as its partial 1 to maxPartialNumber, with B from 0 to maxInharmonicity) is scored by the
// share of the energy its partials hold beyond the share a comb of that density holds by chance.
// The best-scoring string wins, so an octave or a twelfth above or below loses by the partials it
// misses or the empty places it adds. A string whose lowest partial holds no line of its own is
// none (a chord's common period). mainsHz (0 = unknown): the learned hum's strong harmonics are
// masked from the spectrum first. work must hold spectrumScratch doubles. Allocation-free.
StringFit fitString (double* work, const float* samples, int count, double sampleRate, double mainsHz) noexcept;
} // namespace velmora::pitch
