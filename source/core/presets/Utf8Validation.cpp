#include "Utf8Validation.h"

namespace velmora
{
std::size_t strictUtf8SequenceLength (const char* bytes, std::size_t size) noexcept
{
    if (size == 0)
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*> (bytes);
    const unsigned lead = p[0];
    if (lead < 0x80)
        return 1;

    // The range of the first continuation byte depends on the lead byte: it is narrowed where the
    // sequence would otherwise be overlong (E0, F0), a surrogate (ED) or above U+10FFFF (F4).
    std::size_t continuations = 0;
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
        return 0; // a stray continuation byte, C0, C1 or F5 to FF

    if (size - 1 < continuations)
        return 0;

    if (p[1] < firstLow || p[1] > firstHigh)
        return 0;

    for (std::size_t i = 2; i <= continuations; ++i)
        if ((p[i] & 0xc0) != 0x80)
            return 0;

    return continuations + 1;
}

bool isStrictUtf8 (const char* bytes, std::size_t size) noexcept
{
    for (std::size_t i = 0; i < size;)
    {
        const auto length = strictUtf8SequenceLength (bytes + i, size - i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}
} // namespace velmora
