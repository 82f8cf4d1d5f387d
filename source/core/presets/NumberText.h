#pragma once

#include <string>
#include <string_view>

namespace velmora
{
// True when the whole text is one number as the C library's strtod reads it in the "C" locale:
// optional leading white space and sign, then a decimal number with an optional exponent, a
// hexadecimal one ("0x1.8p3"), an infinity ("inf", "infinity") or a NaN ("nan", "nan(...)"),
// letters in any case, and nothing after it. The decimal point is always ".", whatever locale the
// process (or the host it runs in) has set: strtod itself follows LC_NUMERIC.
bool isCompleteNumberText (std::string_view text) noexcept;

// A number as the framework writes it into XML (a whole number with one decimal place, others
// with their significant digits, very large or small ones in exponent form: "440.0", "-6.5",
// "120.0000076293945", "2.5e-6"), but with "." as the decimal point and no digit grouping whatever
// the locale: the framework's own formatting follows the C++ global locale, which a host may set.
std::string formatNumberText (double value);
} // namespace velmora
