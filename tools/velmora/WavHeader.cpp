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

// Where the audio of a data chunk whose size was never filled in ends: at the first chunk header
// after it from which a chain of chunk headers runs exactly to the end of the file (a LIST or an
// id3 chunk that the recorder wrote after the audio), or at the end of the file. Only the file's
// last megabyte is searched: such chunks are small.
juce::int64 endOfUnsizedAudio (juce::FileInputStream& in, juce::int64 dataStart, juce::int64 fileSize, int blockAlign)
{
    constexpr juce::int64 window = 1 << 20;
    const auto from = std::max (dataStart, fileSize - window);
    juce::MemoryBlock tail;
    if (blockAlign <= 0 || ! in.setPosition (from) || in.readIntoMemoryBlock (tail, (juce::pointer_sized_int) (fileSize - from)) != (size_t) (fileSize - from))
        return fileSize;
    const auto* bytes = static_cast<const juce::uint8*> (tail.getData());
    const auto at = [&] (juce::int64 position) { return bytes[position - from]; };
    const auto isChunkId = [&] (juce::int64 position)
    {
        for (int i = 0; i < 4; ++i)
            if (at (position + i) < 0x20 || at (position + i) > 0x7E)
                return false;
        return juce::CharacterFunctions::isLetterOrDigit ((juce::juce_wchar) at (position));
    };
    const auto chainReachesEnd = [&] (juce::int64 position)
    {
        while (position + 8 <= fileSize && isChunkId (position))
        {
            const auto size = (juce::int64) (at (position + 4) | (at (position + 5) << 8) | (at (position + 6) << 16)
                                             | ((juce::uint32) at (position + 7) << 24));
            position += 8 + size;
            if (position == fileSize)
                return true;
            position += size & 1;
            if (position == fileSize)
                return true;
        }
        return false;
    };

    // Chunks start on whole frames of audio, or one pad byte after an odd length.
    auto frames = (from - dataStart + blockAlign - 1) / blockAlign;
    for (auto end = dataStart + frames * blockAlign; end + 8 <= fileSize; end = dataStart + ++frames * blockAlign)
        for (const auto position : { end, end + ((end - dataStart) & 1) })
            if (position >= from && position + 8 <= fileSize && chainReachesEnd (position))
                return end;
    return fileSize;
}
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

    // A size never filled in: the audio ends where the chunks after it begin.
    if (header.hasData && header.hasFormat && (header.declaredBytes == 0 || header.declaredBytes == unfinishedSize))
        header.bytesInFile = endOfUnsizedAudio (in, header.dataStart, fileSize, header.blockAlign) - header.dataStart;
    return header;
}

std::unique_ptr<juce::AudioFormatReader> createRebuiltWavReader (const juce::File& file, const WavHeader& header)
{
    auto source = std::make_unique<juce::FileInputStream> (file);
    if (source->failedToOpen() || ! header.hasFormat || ! header.hasData)
        return nullptr;

    // Whole frames only: a last frame cut short is not audio.
    auto bytes = header.audioBytes();
    if (header.blockAlign > 0)
        bytes -= bytes % header.blockAlign;

    // Beyond what a RIFF header can state (an unfinished recording past 4 GiB), an RF64 header
    // gives the size in 64 bits.
    const bool large = bytes > 0xFFFFFFF0;
    juce::MemoryOutputStream head;
    const auto formatSize = (int) header.formatChunk.getSize();
    const auto riffBytes = 4 + (large ? 8 + 28 : 0) + 8 + formatSize + (formatSize & 1) + 8 + bytes;
    head.write (large ? "RF64" : "RIFF", 4);
    head.writeInt (large ? -1 : (int) (juce::uint32) riffBytes);
    head.write ("WAVE", 4);
    if (large)
    {
        head.write ("ds64", 4);
        head.writeInt (28);
        head.writeInt64 (riffBytes);
        head.writeInt64 (bytes);
        head.writeInt64 (header.blockAlign > 0 ? bytes / header.blockAlign : 0);
        head.writeInt (0); // no table
    }
    head.write ("fmt ", 4);
    head.writeInt (formatSize);
    head.write (header.formatChunk.getData(), header.formatChunk.getSize());
    if ((formatSize & 1) != 0)
        head.writeByte (0);
    head.write ("data", 4);
    head.writeInt (large ? -1 : (int) (juce::uint32) bytes);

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
