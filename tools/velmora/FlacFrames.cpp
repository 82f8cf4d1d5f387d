#include "FlacFrames.h"

#include <vector>

namespace velmora::cli
{
namespace
{
constexpr juce::int64 tailBytes = 1 << 20; // far more than the largest frame

juce::uint8 crc8 (const juce::uint8* data, size_t size)
{
    juce::uint8 crc = 0;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        for (int b = 0; b < 8; ++b)
            crc = (juce::uint8) ((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

juce::uint16 crc16 (const juce::uint8* data, size_t size)
{
    juce::uint16 crc = 0;
    for (size_t i = 0; i < size; ++i)
    {
        crc = (juce::uint16) (crc ^ (data[i] << 8));
        for (int b = 0; b < 8; ++b)
            crc = (juce::uint16) ((crc & 0x8000) != 0 ? (crc << 1) ^ 0x8005 : crc << 1);
    }
    return crc;
}

struct FrameHeader
{
    juce::int64 firstSample = 0;
    juce::int64 blockSize = 0;
};

// A frame header at data[0], checked field by field and by its CRC-8.
std::optional<FrameHeader> parseFrameHeader (const juce::uint8* data, size_t size, juce::int64 fixedBlockSize)
{
    if (size < 6 || data[0] != 0xFF || (data[1] & 0xFE) != 0xF8)
        return std::nullopt;
    const bool variable = (data[1] & 1) != 0;
    const int sizeCode = data[2] >> 4, rateCode = data[2] & 15, channelCode = data[3] >> 4, depthCode = (data[3] >> 1) & 7;
    if (sizeCode == 0 || rateCode == 15 || channelCode > 10 || depthCode == 3 || (data[3] & 1) != 0)
        return std::nullopt;

    // The frame or sample number, coded as UTF-8 is (up to 7 bytes).
    size_t pos = 4;
    const int lead = data[pos];
    int extra = 0;
    juce::int64 number = 0;
    if ((lead & 0x80) == 0)
        number = lead;
    else
    {
        for (extra = 1; extra <= 6 && (lead & (0x80 >> (extra + 1))) != 0; ++extra) {}
        if (extra > 6 || (lead & 0x40) == 0)
            return std::nullopt;
        number = lead & (0x3F >> extra);
    }
    ++pos;
    for (int i = 0; i < extra; ++i, ++pos)
    {
        if (pos >= size || (data[pos] & 0xC0) != 0x80)
            return std::nullopt;
        number = (number << 6) | (data[pos] & 0x3F);
    }

    juce::int64 blockSize = 0;
    if (sizeCode == 1)
        blockSize = 192;
    else if (sizeCode <= 5)
        blockSize = 576 << (sizeCode - 2);
    else if (sizeCode == 6)
        blockSize = pos < size ? data[pos++] + 1 : 0;
    else if (sizeCode == 7)
    {
        blockSize = pos + 1 < size ? ((data[pos] << 8) | data[pos + 1]) + 1 : 0;
        pos += 2;
    }
    else
        blockSize = 256 << (sizeCode - 8);
    if (rateCode == 12)
        pos += 1;
    else if (rateCode == 13 || rateCode == 14)
        pos += 2;
    if (blockSize == 0 || pos >= size || crc8 (data, pos) != data[pos])
        return std::nullopt;

    return FrameHeader { variable ? number : number * fixedBlockSize, blockSize };
}
} // namespace

std::optional<juce::int64> flacFramesInFile (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return std::nullopt;
    const auto fileSize = in.getTotalLength();
    char magic[4] = {};
    if (in.read (magic, 4) != 4 || std::memcmp (magic, "fLaC", 4) != 0)
        return std::nullopt;

    // The metadata blocks: STREAMINFO first, the audio after the last of them.
    juce::int64 total = 0, maxBlockSize = 0, minBlockSize = 0;
    for (bool last = false; ! last;)
    {
        juce::uint8 head[4];
        if (in.read (head, 4) != 4)
            return std::nullopt;
        last = (head[0] & 0x80) != 0;
        const auto length = (juce::int64) ((head[1] << 16) | (head[2] << 8) | head[3]);
        const auto next = in.getPosition() + length;
        if ((head[0] & 0x7F) == 0 && length >= 18)
        {
            juce::uint8 info[18];
            if (in.read (info, 18) != 18)
                return std::nullopt;
            minBlockSize = (info[0] << 8) | info[1];
            maxBlockSize = (info[2] << 8) | info[3];
            total = ((juce::int64) (info[13] & 0x0F) << 32) | ((juce::int64) info[14] << 24) | ((juce::int64) info[15] << 16)
                    | ((juce::int64) info[16] << 8) | info[17];
        }
        if (next > fileSize || ! in.setPosition (next))
            return std::nullopt;
    }
    const auto audioStart = in.getPosition();
    if (total == 0 || maxBlockSize == 0)
        return std::nullopt;
    const auto fixedBlockSize = minBlockSize == maxBlockSize ? maxBlockSize : 0;

    const auto tailStart = std::max (audioStart, fileSize - tailBytes);
    std::vector<juce::uint8> tail ((size_t) (fileSize - tailStart));
    if (! in.setPosition (tailStart) || in.read (tail.data(), (int) tail.size()) != (int) tail.size())
        return std::nullopt;

    // The last frame header: the file's last sync code that parses and points inside the stream.
    for (auto p = (juce::int64) tail.size() - 6; p >= 0; --p)
    {
        const auto* at = tail.data() + p;
        const auto header = parseFrameHeader (at, tail.size() - (size_t) p, fixedBlockSize);
        if (! header || header->firstSample >= total)
            continue;
        const auto end = header->firstSample + header->blockSize;
        // Whole when its CRC-16 (over the frame with the CRC itself) comes to zero; a frame that
        // ends exactly at the total is taken as whole too (a tag may follow it).
        const bool whole = crc16 (at, tail.size() - (size_t) p) == 0 || end == total;
        return std::min (total, whole ? end : header->firstSample);
    }
    // No frame at all after the metadata: nothing decodes. A long file without one in its tail is
    // not understood here.
    return tailStart == audioStart ? std::optional<juce::int64> (0) : std::nullopt;
}
} // namespace velmora::cli
