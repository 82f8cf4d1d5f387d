#pragma once

// The exponential, logarithm and trigonometric functions the audio path designs its filters and
// gains with, in plain double arithmetic of our own. C libraries round these differently in the
// last bit (glibc, Windows' runtimes and Wine's all disagree on some arguments, tan on about one in
// twenty), and a last bit of a coefficient reaches the output; with these the same input renders
// the same output bit for bit on every platform. exp, log and the trigonometry are accurate to a
// few units in the last place; a power loses about one more for each unit of its exponent times
// the logarithm of its base.
// Infinite and NaN arguments give what the C library's functions give.
namespace velmora::portable
{
double exp (double x) noexcept;
double log (double x) noexcept;
double log10 (double x) noexcept;
// base > 0; base^exponent as exp (exponent * log (base)).
double pow (double base, double exponent) noexcept;
// 10^(dB / 20).
double decibelsToGain (double dB) noexcept;
double sin (double x) noexcept;
double cos (double x) noexcept;
double tan (double x) noexcept;
} // namespace velmora::portable
