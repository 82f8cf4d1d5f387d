#include "NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace velmora
{
namespace
{
class Scanner
{
public:
    explicit Scanner (std::string_view t) noexcept : text (t) {}

    bool atEnd() const noexcept { return pos == text.size(); }
    char peek (std::size_t ahead = 0) const noexcept { return pos + ahead < text.size() ? text[pos + ahead] : '\0'; }

    bool take (char c) noexcept
    {
        if (peek() != c)
            return false;
        ++pos;
        return true;
    }

    bool takeEither (char a, char b) noexcept { return take (a) || take (b); }

    // A word in any letter case.
    bool takeWord (std::string_view word) noexcept
    {
        for (std::size_t i = 0; i < word.size(); ++i)
            if (lower (peek (i)) != word[i])
                return false;
        pos += word.size();
        return true;
    }

    template <typename Predicate>
    std::size_t takeWhile (Predicate isPart) noexcept
    {
        const auto start = pos;
        while (! atEnd() && isPart (text[pos]))
            ++pos;
        return pos - start;
    }

    std::size_t position() const noexcept { return pos; }
    void rewind (std::size_t to) noexcept { pos = to; }

    static char lower (char c) noexcept { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; }

private:
    std::string_view text;
    std::size_t pos = 0;
};

bool isDecimalDigit (char c) noexcept { return c >= '0' && c <= '9'; }
bool isHexDigit (char c) noexcept { return isDecimalDigit (c) || (Scanner::lower (c) >= 'a' && Scanner::lower (c) <= 'f'); }
bool isSpace (char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isNanCharacter (char c) noexcept { return isDecimalDigit (c) || (Scanner::lower (c) >= 'a' && Scanner::lower (c) <= 'z') || c == '_'; }

// Digits with at most one point among them, at least one digit in all.
template <typename Predicate>
bool takeMantissa (Scanner& s, Predicate isDigit) noexcept
{
    auto digits = s.takeWhile (isDigit);
    if (s.take ('.'))
        digits += s.takeWhile (isDigit);
    return digits > 0;
}

// An exponent marker followed by a decimal exponent; strtod leaves a marker without digits unread.
void takeExponent (Scanner& s, char lowerMarker) noexcept
{
    const auto before = s.position();
    if (Scanner::lower (s.peek()) != lowerMarker)
        return;

    s.rewind (before + 1);
    s.takeEither ('+', '-');
    if (s.takeWhile (isDecimalDigit) == 0)
        s.rewind (before);
}

// Moves past the longest number at the scanner's position; false when there is none.
bool takeNumber (Scanner& s) noexcept
{
    if (s.takeWord ("infinity") || s.takeWord ("inf"))
        return true;

    if (s.takeWord ("nan"))
    {
        const auto afterNan = s.position();
        if (s.take ('('))
        {
            s.takeWhile (isNanCharacter);
            if (! s.take (')'))
                s.rewind (afterNan);
        }
        return true;
    }

    const auto start = s.position();
    if (s.peek() == '0' && Scanner::lower (s.peek (1)) == 'x')
    {
        s.rewind (start + 2);
        if (takeMantissa (s, isHexDigit))
        {
            takeExponent (s, 'p');
            return true;
        }
        s.rewind (start + 1); // "0x" without hex digits is the number 0 followed by an "x"
        return true;
    }

    if (! takeMantissa (s, isDecimalDigit))
        return false;

    takeExponent (s, 'e');
    return true;
}

// printf's "%.*f" or "%.*e" in the "C" locale.
std::string toText (double value, std::chars_format format, int precision)
{
    char buffer[64]; // enough for the magnitudes each format is used for here
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, format, precision);
    return std::string (buffer, result.ptr);
}

// Drops the digits a fixed or exponent text does not need: trailing zeros after the point (one
// digit stays), the exponent's "+" and leading zeros, and a zero exponent altogether.
// "6.500" -> "6.5", "6.000" -> "6.0", "1.500e+06" -> "1.5e6", "2.0e-05" -> "2.0e-5", "0.0e+00" -> "0.0".
std::string shorten (const std::string& text)
{
    const auto e = text.find ('e');
    auto mantissa = text.substr (0, e);
    std::string exponent;

    const auto point = mantissa.find ('.');
    if (point != std::string::npos)
        mantissa.erase (std::max (mantissa.find_last_not_of ('0'), point + 1) + 1);

    if (e != std::string::npos)
    {
        auto digits = text.substr (e + 1);
        const bool negative = digits[0] == '-';
        if (digits[0] == '-' || digits[0] == '+')
            digits.erase (0, 1);
        digits.erase (0, digits.find_first_not_of ('0'));
        if (! digits.empty())
            exponent = std::string ("e") + (negative ? "-" : "") + digits;
    }

    return mantissa + exponent;
}
} // namespace

bool isCompleteNumberText (std::string_view text) noexcept
{
    Scanner s (text);
    s.takeWhile (isSpace);
    s.takeEither ('+', '-');
    return takeNumber (s) && s.atEnd();
}

std::string formatNumberText (double value)
{
    if (! std::isfinite (value))
        return toText (value, std::chars_format::general, 6);

    const auto magnitude = std::abs (value);
    if (magnitude >= 1.0e6 || magnitude <= 1.0e-5)
        return shorten (toText (value, std::chars_format::scientific, 15));

    if ((double) (int) value == value)
        return toText (value, std::chars_format::fixed, 1);

    // About 16 significant digits.
    const int decimals = magnitude < 1.0e-4 ? 20 : magnitude < 1.0e-3 ? 19 : magnitude < 1.0e-2 ? 18
                       : magnitude < 1.0e-1 ? 17 : magnitude < 1.0 ? 16 : magnitude < 1.0e1 ? 15
                       : magnitude < 1.0e2 ? 14 : magnitude < 1.0e3 ? 13 : magnitude < 1.0e4 ? 12
                       : magnitude < 1.0e5 ? 11 : 10;
    return shorten (toText (value, std::chars_format::fixed, decimals));
}
} // namespace velmora
