#include "WavHeader.h"

namespace velmora::cli
{
namespace
{
constexpr juce::int64 unfinishedSize = 0xFFFFFFFF;

juce::uint32 fourCC (const char* text)
{
    return juce::ByteOrder::littleEndianInt (text);
}

// A header held in memory followed by a stretch of the file: what the framework's reader sees.
class SplicedStream final : public juce::InputStream
{
public:
    SplicedStream (juce::MemoryBlock headerBytes, std::unique_ptr<juce::FileInputStream> source, juce::int64 start, juce::int64 length)
        : head (std::move (headerBytes)), file (std::move (source)), dataStart (start), dataLength (length)
    {
    }

    juce::int64 getTotalLength() override { return (juce::int64) head.getSize() + dataLength; }
    bool isExhausted() override { return position >= getTotalLength(); }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        position = juce::jlimit ((juce::int64) 0, getTotalLength(), newPosition);
        return true;
    }

    int read (void* destination, int maxBytes) override
    {
        auto* out = static_cast<char*> (destination);
        int done = 0;
        const auto headSize = (juce::int64) head.getSize();
        while (done < maxBytes && position < getTotalLength())
        {
            if (position < headSize)
            {
                const auto n = (int) std::min<juce::int64> (maxBytes - done, headSize - position);
                std::memcpy (out + done, static_cast<const char*> (head.getData()) + position, (size_t) n);
                done += n;
                position += n;
                continue;
            }
            const auto wanted = (int) std::min<juce::int64> (maxBytes - done, getTotalLength() - position);
            if (! file->setPosition (dataStart + position - headSize))
                break;
            const int got = file->read (out + done, wanted);
            if (got <= 0)
                break;
            done += got;
            position += got;
        }
        return done;
    }

private:
    juce::MemoryBlock head;
    std::unique_ptr<juce::FileInputStream> file;
    juce::int64 dataStart, dataLength, position = 0;
};
} // namespace

juce::int64 WavHeader::audioBytes() const noexcept
{
    if (declaredBytes == unfinishedSize || declaredBytes > bytesInFile || (declaredBytes == 0 && bytesInFile > 0))
        return bytesInFile;
    return declaredBytes;
}

WavHeader readWavHeader (const juce::File& file)
{
    WavHeader header;
    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return header;

    const auto fileSize = in.getTotalLength();
    if (fileSize < 12 || (juce::uint32) in.readInt() != fourCC ("RIFF"))
        return header;
    in.readInt(); // the RIFF size, often as wrong as the data size
    if ((juce::uint32) in.readInt() != fourCC ("WAVE"))
        return header;
    header.isWave = true;

    juce::int64 position = 12;
    while (position + 8 <= fileSize)
    {
        in.setPosition (position);
        const auto id = (juce::uint32) in.readInt();
        const auto size = (juce::int64) (juce::uint32) in.readInt();
        const auto body = position + 8;

        if (id == fourCC ("data"))
        {
            header.hasData = true;
            header.dataStart = body;
            header.declaredBytes = size;
            header.bytesInFile = fileSize - body;
            // The audio runs from here; later chunks matter only when the format comes after it.
            if (header.hasFormat || body + size > fileSize)
                break;
            header.dataBeforeFormat = true;
        }
        if (size == 0)
            header.zeroLengthChunkBeforeData = true;
        if (id == fourCC ("fmt ") && size >= 16 && body + size <= fileSize)
        {
            header.hasFormat = true;
            in.readIntoMemoryBlock (header.formatChunk, (juce::pointer_sized_int) size);
            const auto* bytes = static_cast<const juce::uint8*> (header.formatChunk.getData());
            header.formatTag = bytes[0] | (bytes[1] << 8);
            header.channels = bytes[2] | (bytes[3] << 8);
            header.blockAlign = bytes[12] | (bytes[13] << 8);
        }
        position = body + size + (size & 1);
    }
    return header;
}

std::unique_ptr<juce::AudioFormatReader> createRebuiltWavReader (const juce::File& file, const WavHeader& header)
{
    auto source = std::make_unique<juce::FileInputStream> (file);
    if (source->failedToOpen() || ! header.hasFormat || ! header.hasData)
        return nullptr;

    // Whole frames only: a last frame cut short is not audio.
    auto bytes = std::min<juce::int64> (header.audioBytes(), 0xFFFFFFF0); // what a WAV header can state
    if (header.blockAlign > 0)
        bytes -= bytes % header.blockAlign;

    juce::MemoryOutputStream head;
    const auto formatSize = (int) header.formatChunk.getSize();
    head.write ("RIFF", 4);
    head.writeInt ((int) (juce::uint32) std::min<juce::int64> (0xFFFFFFF0, 4 + 8 + formatSize + (formatSize & 1) + 8 + bytes));
    head.write ("WAVE", 4);
    head.write ("fmt ", 4);
    head.writeInt (formatSize);
    head.write (header.formatChunk.getData(), header.formatChunk.getSize());
    if ((formatSize & 1) != 0)
        head.writeByte (0);
    head.write ("data", 4);
    head.writeInt ((int) (juce::uint32) bytes);

    auto stream = std::make_unique<SplicedStream> (head.getMemoryBlock(), std::move (source), header.dataStart, bytes);
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (stream.release(), true));
    return reader;
}

juce::String wavEncodingName (int formatTag)
{
    switch (formatTag)
    {
        case 2: return "ADPCM";
        case 6: return "A-law";
        case 7: return "mu-law";
        case 0x11: return "IMA ADPCM";
        case 0x50: case 0x55: return "MPEG";
        default: return "format " + juce::String::toHexString (formatTag).toUpperCase();
    }
}
} // namespace velmora::cli
