#include "Utf8Validation.h"

namespace velmora
{
bool isStrictUtf8 (const char* bytes, std::size_t size) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*> (bytes);
    const auto* const end = p + size;

    while (p < end)
    {
        const unsigned lead = *p++;
        if (lead < 0x80)
            continue;

        // The range of the first continuation byte depends on the lead byte: it is narrowed where
        // the sequence would otherwise be overlong (E0, F0), a surrogate (ED) or above U+10FFFF (F4).
        int continuations = 0;
        unsigned firstLow = 0x80, firstHigh = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)
            continuations = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            continuations = 2;
            if (lead == 0xe0)
                firstLow = 0xa0;
            else if (lead == 0xed)
                firstHigh = 0x9f;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            continuations = 3;
            if (lead == 0xf0)
                firstLow = 0x90;
            else if (lead == 0xf4)
                firstHigh = 0x8f;
        }
        else
            return false; // a stray continuation byte, C0, C1 or F5 to FF

        if (end - p < continuations)
            return false;

        if (*p < firstLow || *p > firstHigh)
            return false;

        for (int i = 1; i < continuations; ++i)
            if ((p[i] & 0xc0) != 0x80)
                return false;

        p += continuations;
    }

    return true;
}
} // namespace velmora
