/*
 * These converters keep no state between calls and return text ready to be placed in JSON.
 * quoted() replaces bytes it cannot represent, while hexBytes() keeps each byte but adds no
 * quotes, so its caller must.
 */
#include "JsonText.h"

#include "core/presets/Utf8Validation.h"

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <locale>
#include <sstream>

namespace velmora::analysis::json
{
std::string quoted (const std::string& utf8)
{
    std::string out = "\"";
    for (size_t i = 0; i < utf8.size();)
    {
        // A length of zero means no valid sequence starts here; stepping on by a single byte lets
        // the next valid character be picked up.
        const auto length = strictUtf8SequenceLength (utf8.data() + i, utf8.size() - i);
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

std::string hexBytes (const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes)
    {
        // Without the unsigned cast a byte above 0x7F could be negative and index outside the
        // digits. 0xC3 gives "c3".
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
    // For -77.99 the tries are -78, -78.0 and -77.99, where it stops. A value that never reads
    // back, such as 1/3, keeps the twelve-decimal text.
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
