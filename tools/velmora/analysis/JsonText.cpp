#include "JsonText.h"

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <locale>
#include <sstream>

namespace velmora::analysis::json
{
namespace
{
// The length of the valid UTF-8 sequence at bytes[i], or 0 when it is not one.
size_t sequenceLength (const std::string& bytes, size_t i)
{
    const auto byte = [&] (size_t k) { return (unsigned char) bytes[k]; };
    const unsigned char b = byte (i);
    if (b < 0x80)
        return 1;
    size_t length = 0;
    unsigned int code = 0;
    if ((b & 0xE0) == 0xC0) { length = 2; code = b & 0x1Fu; }
    else if ((b & 0xF0) == 0xE0) { length = 3; code = b & 0x0Fu; }
    else if ((b & 0xF8) == 0xF0) { length = 4; code = b & 0x07u; }
    else return 0;
    if (i + length > bytes.size())
        return 0;
    for (size_t k = 1; k < length; ++k)
    {
        if ((byte (i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte (i + k) & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid.
    const unsigned int smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
    if (code < smallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return length;
}
} // namespace

std::string quoted (const std::string& utf8)
{
    std::string out = "\"";
    for (size_t i = 0; i < utf8.size();)
    {
        const auto length = sequenceLength (utf8, i);
        if (length == 0)
        {
            out += "\xEF\xBF\xBD"; // U+FFFD for the one byte that does not fit
            ++i;
            continue;
        }
        const auto c = (unsigned char) utf8[i];
        if (c == '"' || c == '\\')
            out += std::string ("\\") + (char) c;
        else if (c < 0x20 || c == 0x7F)
        {
            char escaped[8];
            std::snprintf (escaped, sizeof (escaped), "\\u%04X", (unsigned int) c);
            out += escaped;
        }
        else
            out.append (utf8, i, length);
        i += length;
    }
    return out + "\"";
}

bool isValidUtf8 (const std::string& bytes)
{
    for (size_t i = 0; i < bytes.size();)
    {
        const auto length = sequenceLength (bytes, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string hexBytes (const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes)
    {
        out += digits[((unsigned char) c) >> 4];
        out += digits[((unsigned char) c) & 15];
    }
    return out;
}

std::string number (double value)
{
    if (! std::isfinite (value))
        return "null";
    if (value == 0.0)
        return "0";
    std::string text;
    for (int decimals = 0; decimals <= 12; ++decimals)
    {
        std::ostringstream s;
        s.imbue (std::locale::classic());
        s << std::fixed << std::setprecision (decimals) << value;
        text = s.str();

        std::istringstream back (text);
        back.imbue (std::locale::classic());
        double parsed = 0.0;
        back >> parsed;
        if (parsed == value)
            break;
    }
    return text == "-0" ? "0" : text;
}
} // namespace velmora::analysis::json
