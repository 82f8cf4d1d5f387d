/*
 * Walks the chunks of an AIFF or AIFF-C file for the frame layout and the start of the sound data,
 * then divides the bytes left in the file by the size of a frame. The count in the header is
 * passed over.
 */
#include "AiffHeader.h"

namespace velmora::cli
{
namespace
{
// Packs the first four characters as readIntBigEndian reads them, so "FORM" is 0x464F524D.
juce::uint32 fourCC (const char* text) { return juce::ByteOrder::bigEndianInt (text); }
} // namespace

std::optional<juce::int64> aiffFramesInFile (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return std::nullopt;
    const auto fileSize = in.getTotalLength();
    if (fileSize < 12 || (juce::uint32) in.readIntBigEndian() != fourCC ("FORM"))
        return std::nullopt;
    in.readIntBigEndian();
    const auto kind = (juce::uint32) in.readIntBigEndian();
    if (kind != fourCC ("AIFF") && kind != fourCC ("AIFC"))
        return std::nullopt;

    int channels = 0, bytesPerSample = 0;
    juce::int64 dataStart = -1;
    for (juce::int64 position = 12; position + 8 <= fileSize;)
    {
        in.setPosition (position);
        const auto id = (juce::uint32) in.readIntBigEndian();
        const auto size = (juce::int64) (juce::uint32) in.readIntBigEndian();
        const auto body = position + 8;
        if (id == fourCC ("COMM") && size >= 18)
        {
            channels = (juce::uint16) in.readShortBigEndian();
            in.readIntBigEndian(); // the frame count the header claims
            // Rounds up to whole bytes: 12 bits take 2, 24 bits take 3.
            bytesPerSample = ((juce::uint16) in.readShortBigEndian() + 7) / 8;
            if (kind == fourCC ("AIFC") && size >= 22)
            {
                in.skipNextBytes (10); // the sample rate
                const auto compression = (juce::uint32) in.readIntBigEndian();
                if (compression != fourCC ("NONE") && compression != fourCC ("sowt") && compression != fourCC ("fl32")
                    && compression != fourCC ("FL32"))
                    return std::nullopt;
            }
        }
        else if (id == fourCC ("SSND") && size >= 8)
            dataStart = body + 8 + (juce::uint32) in.readIntBigEndian();
        // Chunks are padded to an even length, so a size of 21 moves on by 22. A size beyond the
        // end of the file ends the loop.
        position = body + size + (size & 1);
    }
    if (channels <= 0 || bytesPerSample <= 0 || dataStart < 0)
        return std::nullopt;
    // Whole frames only: 605 bytes of 24-bit stereo, 6 bytes a frame, give 100.
    return std::max<juce::int64> (0, fileSize - dataStart) / (channels * bytesPerSample);
}
} // namespace velmora::cli
