#include "CliTestSupport.h"

#include <cstdint>

#if ! defined(_WIN32)
 #include <csignal>
 #include <fcntl.h>
 #include <spawn.h>
 #include <sys/stat.h>
 #include <sys/wait.h>
 #include <unistd.h>
extern char** environ;
#endif

namespace
{
using clitest::runCli;

// A WAV file's bytes as recording software may leave them.
struct WavBytes
{
    int formatTag = 1, channels = 1, rate = 48000, bits = 16;
    int frames = 4800;
    std::int64_t declaredDataSize = -1; // -1: the true size
    bool zeroLengthChunkFirst = false;
    bool dataBeforeFormat = false;
    bool listAfterData = false; // a LIST chunk after the audio, as recorders add

    juce::MemoryBlock make() const
    {
        juce::MemoryOutputStream out;
        const int blockAlign = channels * bits / 8;
        const auto dataBytes = (std::int64_t) frames * blockAlign;
        out.write ("RIFF", 4);
        out.writeInt ((int) (4 + 24 + (zeroLengthChunkFirst ? 8 : 0) + 8 + dataBytes));
        out.write ("WAVE", 4);
        if (zeroLengthChunkFirst)
        {
            out.write ("JUNK", 4);
            out.writeInt (0);
        }
        const auto writeFormat = [&]
        {
            out.write ("fmt ", 4);
            out.writeInt (16);
            out.writeShort ((short) formatTag);
            out.writeShort ((short) channels);
            out.writeInt (rate);
            // 65535 channels give a byte rate beyond int: written as the unsigned field it is.
            out.writeInt ((int) ((juce::uint32) rate * (juce::uint32) blockAlign));
            out.writeShort ((short) blockAlign);
            out.writeShort ((short) bits);
        };
        if (! dataBeforeFormat)
            writeFormat();
        out.write ("data", 4);
        out.writeInt ((int) (juce::uint32) (declaredDataSize < 0 ? dataBytes : declaredDataSize));
        // A 440 Hz tone at half scale, every channel alike.
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < std::min (channels, 2); ++c)
                out.writeShort ((short) std::lround (16384.0 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate)));
        if (dataBeforeFormat)
            writeFormat();
        if (listAfterData)
        {
            out.write ("LIST", 4);
            out.writeInt (4 + 8 + 10);
            out.write ("INFOISFT", 8);
            out.writeInt (10);
            out.write ("Recorder\0\0", 10);
        }
        return out.getMemoryBlock();
    }
};

juce::var parse (const std::string& text)
{
    juce::var v;
    EXPECT_TRUE (juce::JSON::parse (juce::String::fromUTF8 (text.c_str()), v).wasOk()) << text;
    return v;
}

class TakeFiles : public clitest::InScratchFolder
{
protected:
    juce::File write (const char* name, const WavBytes& wav)
    {
        const auto file = dir.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (wav.make().getData(), wav.make().getSize()));
        return file;
    }
};

// Headers an unfinished recording leaves: the audio that is there is read, no more and no less,
// with one warning line when the header's size is wrong.
TEST_F (TakeFiles, HeadersThatDisagreeWithTheFileReadTheAudioThatIsThere)
{
    struct Case
    {
        const char* name;
        std::int64_t declared;
        bool zeroLengthChunk, dataFirst;
        bool warns;
        bool listAfter = false;
    };
    const Case cases[] = {
        { "unfinished", 0xFFFFFFFF, false, false, true },
        { "too-large", 10 * 4800 * 2, false, false, true },
        { "zero-size", 0, false, false, true },
        { "zero-length-chunk", -1, true, false, false },
        { "data-before-format", -1, false, true, false },
        { "zero-size-then-list", 0, false, false, true, true },
        { "unfinished-then-list", 0xFFFFFFFF, false, false, true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WavBytes wav;
        wav.declaredDataSize = c.declared;
        wav.zeroLengthChunkFirst = c.zeroLengthChunk;
        wav.dataBeforeFormat = c.dataFirst;
        wav.listAfterData = c.listAfter;
        const auto in = write ("in.wav", wav);
        const auto out = dir.getChildFile ("out.wav");

        auto r = runCli ({ "process", in.getFullPathName(), out.getFullPathName(), "--set", "gateOn=off", "--set", "eqOn=off", "--overwrite" });
        ASSERT_EQ (r.exitCode, 0) << r.err;
        EXPECT_EQ (r.err.find ("disagree") != std::string::npos, c.warns) << r.err;
        EXPECT_EQ (std::count (r.err.begin(), r.err.end(), '\n'), c.warns ? 1 : 0) << r.err;
        const auto written = clitest::readWholeFile (out);
        ASSERT_NE (written, nullptr);
        EXPECT_EQ (written->samples.getNumSamples(), wav.frames);
        EXPECT_NEAR (written->samples.getMagnitude (0, 0, wav.frames), 0.5f, 0.001f);
        EXPECT_LT (out.getSize(), wav.frames * 2 + 256); // never padded

        r = runCli ({ "analyze", in.getFullPathName(), "--json" });
        ASSERT_EQ (r.exitCode, 0) << r.err;
        EXPECT_EQ ((int) parse (r.out)["frames"], wav.frames);
    }
}

// An AIFF cut short keeps the frame count it was given: only the frames that are there are read.
TEST_F (TakeFiles, AnAiffCutShortIsReadAsFarAsItGoes)
{
    const auto whole = dir.getChildFile ("whole.aiff"), cut = dir.getChildFile ("cut.aiff");
    clitest::writeFile (whole, 2, 48000.0, 16, 48000, [] (int, int i) { return clitest::tone (220.0, 48000.0, i, 0.3f); });
    juce::MemoryBlock bytes;
    ASSERT_TRUE (whole.loadFileAsData (bytes));
    ASSERT_TRUE (cut.replaceWithData (bytes.getData(), bytes.getSize() - 4 * 24000)); // half the frames

    const auto r = runCli ({ "analyze", cut.getFullPathName(), "--json" });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    EXPECT_EQ ((int) parse (r.out)["frames"], 24000);
    EXPECT_NE (r.err.find ("disagree"), std::string::npos) << r.err;
}

// Each refusal says what is wrong with the file.
TEST_F (TakeFiles, MessagesSayWhatIsWrong)
{
    WavBytes muLaw;
    muLaw.formatTag = 7;
    muLaw.bits = 8;
    WavBytes manyChannels;
    manyChannels.channels = 65535;
    manyChannels.frames = 1;
    const auto aiff = dir.getChildFile ("take.aiff");
    clitest::writeFile (aiff, 1, 48000.0, 16, 480, [] (int, int) { return 0.1f; });
    const auto folder = dir.getChildFile ("takes.wav");
    ASSERT_TRUE (folder.createDirectory());

    struct Case
    {
        juce::StringArray args;
        const char* message;
    };
    std::vector<Case> cases = {
        { { "analyze", write ("mulaw.wav", muLaw).getFullPathName() }, "mulaw.wav is a WAV file with mu-law samples" },
        { { "analyze", write ("wide.wav", manyChannels).getFullPathName() }, "has 65535 channels" },
        { { "analyze", folder.getFullPathName() }, "it is a folder" },
        { { "process", aiff.getFullPathName(), dir.getChildFile ("out.wav").getFullPathName() }, "must be an AIFF file like the input (" },
    };
#if ! defined(_WIN32)
    const auto fifo = dir.getChildFile ("pipe.wav");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    cases.push_back ({ { "tune", fifo.getFullPathName() }, "it is a named pipe (FIFO)" });
#endif
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto r = runCli (c.args);
        EXPECT_EQ (r.exitCode, 1);
        EXPECT_NE (r.err.find (c.message), std::string::npos) << r.err;
        EXPECT_EQ (r.err.find ("file file"), std::string::npos) << r.err;
    }
}

#if ! defined(_WIN32)
// A link to the input is the input: no output may replace it.
TEST_F (TakeFiles, OutputsThatAreTheInputByAnotherNameAreRefused)
{
    const auto take = dir.getChildFile ("take.wav");
    clitest::writeFile (take, 1, 48000.0, 16, 4800, [] (int, int i) { return clitest::tone (220.0, 48000.0, i, 0.3f); });
    const auto original = take.loadFileAsString();
    const auto symlink = dir.getChildFile ("alias.wav");
    const auto hardLink = dir.getChildFile ("hard.wav");
    const auto pngLink = dir.getChildFile ("plot.png");
    const auto presetLink = dir.getChildFile ("Take.velmora");
    ASSERT_EQ (::symlink (take.getFullPathName().toRawUTF8(), symlink.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::link (take.getFullPathName().toRawUTF8(), hardLink.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (take.getFullPathName().toRawUTF8(), pngLink.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (take.getFullPathName().toRawUTF8(), presetLink.getFullPathName().toRawUTF8()), 0);

    const juce::StringArray commands[] = {
        { "process", symlink.getFullPathName(), take.getFullPathName() },
        { "process", take.getFullPathName(), hardLink.getFullPathName() },
        { "analyze", take.getFullPathName(), "--png", pngLink.getFullPathName() },
        { "analyze", take.getFullPathName(), "--save-preset", presetLink.getFullPathName() },
    };
    for (const auto& args : commands)
    {
        SCOPED_TRACE (args.joinIntoString (" "));
        const auto r = runCli (args);
        EXPECT_EQ (r.exitCode, 1);
        EXPECT_NE (r.err.find ("same file"), std::string::npos) << r.err;
        EXPECT_EQ (take.loadFileAsString(), original);
    }
}

// Ctrl-C, SIGTERM or SIGHUP (a dropped ssh session) while the built tool writes: its temporary
// file goes, it says so in one line and exits 128 + signal.
TEST_F (TakeFiles, AnInterruptedProcessLeavesNothingBehind)
{
    const auto in = dir.getChildFile ("long.wav");
    clitest::writeFile (in, 2, 48000.0, 24, 48000 * 60, [] (int, int i) { return clitest::tone (110.0, 48000.0, i, 0.3f); });
    const auto out = dir.getChildFile ("out.wav");
    const auto errors = juce::File::createTempFile ("velmora-stderr");

    for (const int signalNumber : { SIGINT, SIGTERM, SIGHUP })
    {
        SCOPED_TRACE (signalNumber);
        const std::string tool = VELMORA_CLI_PATH, inPath = in.getFullPathName().toStdString(),
                          outPath = out.getFullPathName().toStdString(), errPath = errors.getFullPathName().toStdString();
        const char* argv[] = { tool.c_str(), "process", inPath.c_str(), outPath.c_str(), "--block", "8", nullptr };
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t child = 0;
        ASSERT_EQ (posix_spawn (&child, tool.c_str(), &actions, nullptr, const_cast<char**> (argv), environ), 0);
        posix_spawn_file_actions_destroy (&actions);

        // Wait until it is writing its temporary file, then interrupt it.
        bool writing = false;
        for (int i = 0; i < 2000 && ! writing; ++i)
        {
            juce::Thread::sleep (5);
            writing = ! dir.findChildFiles (juce::File::findFiles, false, ".velmora-*.tmp").isEmpty();
        }
        EXPECT_TRUE (writing);
        ::kill (child, signalNumber);

        int status = 0;
        ASSERT_EQ (waitpid (child, &status, 0), child);
        ASSERT_TRUE (WIFEXITED (status));
        EXPECT_EQ (WEXITSTATUS (status), 128 + signalNumber);
        EXPECT_TRUE (dir.findChildFiles (juce::File::findFiles, false, ".velmora-*").isEmpty());
        EXPECT_FALSE (out.exists());
        const auto said = errors.loadFileAsString();
        EXPECT_EQ (said.trim().indexOfChar ('\n'), -1) << said;
        EXPECT_TRUE (said.startsWith ("velmora process: interrupted by ")) << said;
    }
    errors.deleteFile();
}

// A reader that went away (`| head`) fails the write to standard output: the tool reports it and
// exits 1 instead of dying of SIGPIPE in the middle of its work.
TEST_F (TakeFiles, AClosedPipeFailsTheRunInsteadOfKillingIt)
{
    const auto in = dir.getChildFile ("take.wav");
    clitest::writeFile (in, 1, 48000.0, 16, 48000, [] (int, int i) { return clitest::tone (110.0, 48000.0, i, 0.3f); });
    int pipeEnds[2];
    ASSERT_EQ (::pipe (pipeEnds), 0);
    ::close (pipeEnds[0]); // nobody reads

    const std::string tool = VELMORA_CLI_PATH, inPath = in.getFullPathName().toStdString();
    const char* argv[] = { tool.c_str(), "analyze", inPath.c_str(), "--json", nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    ASSERT_EQ (posix_spawn (&child, tool.c_str(), &actions, nullptr, const_cast<char**> (argv), environ), 0);
    posix_spawn_file_actions_destroy (&actions);
    ::close (pipeEnds[1]);

    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status)) << "killed by signal " << WTERMSIG (status);
    EXPECT_EQ (WEXITSTATUS (status), 1);
}
#endif
} // namespace

namespace
{
// A take shorter than its header says: cut before the run, it is read as far as it goes with a
// warning from the header; cut while it is read, the reader stops at its last frame and says so.
// Never a full-length take ending in silence that was never recorded.
TEST_F (TakeFiles, ATakeCutShortIsReadOnlyAsFarAsItGoes)
{
    struct Case
    {
        const char* ext;
        int bits;
    };
    const int frames = 96000; // 2 s
    for (const auto& c : { Case { "wav", 16 }, Case { "aiff", 24 }, Case { "flac", 16 } })
    {
        SCOPED_TRACE (c.ext);
        const auto whole = dir.getChildFile (juce::String ("whole.") + c.ext), cut = dir.getChildFile (juce::String ("cut.") + c.ext);
        // Never silent, so any padding shows.
        clitest::writeFile (whole, 1, 48000.0, c.bits, frames, [] (int, int i) { return 0.05f + clitest::tone (220.0, 48000.0, i, 0.3f); });
        juce::MemoryBlock bytes;
        ASSERT_TRUE (whole.loadFileAsData (bytes));
        const auto half = bytes.getSize() / 2;

        // Cut before the run.
        ASSERT_TRUE (cut.replaceWithData (bytes.getData(), half));
        const auto out = dir.getChildFile (juce::String ("out.") + c.ext);
        auto r = runCli ({ "process", cut.getFullPathName(), out.getFullPathName(), "--set", "gateOn=off", "--overwrite" });
        EXPECT_EQ (r.exitCode, 0) << r.err;
        EXPECT_NE (r.err.find ("disagree"), std::string::npos) << r.err;
        const auto written = clitest::readWholeFile (out);
        ASSERT_NE (written, nullptr);
        EXPECT_GT (written->samples.getNumSamples(), frames / 2 - 8192);
        EXPECT_LT (written->samples.getNumSamples(), frames / 2 + 1);
        r = runCli ({ "analyze", cut.getFullPathName(), "--json" });
        EXPECT_EQ (r.exitCode, 0) << r.err;
        EXPECT_EQ ((int) parse (r.out)["frames"], written->samples.getNumSamples());

#if ! defined(_WIN32) // a file open for reading cannot be truncated there
        // Cut while it is read.
        ASSERT_TRUE (cut.replaceWithData (bytes.getData(), bytes.getSize()));
        juce::String error;
        const auto reader = velmora::cli::openAudioFile (cut, error);
        ASSERT_NE (reader, nullptr) << error;
        ASSERT_EQ (::truncate (cut.getFullPathName().toRawUTF8(), (off_t) half), 0);
        juce::AudioBuffer<float> block (1, 4096);
        juce::int64 read = 0;
        bool silent = false;
        for (juce::int64 start = 0; start < reader->lengthInSamples; start += 4096)
        {
            const auto n = (int) std::min<juce::int64> (4096, reader->lengthInSamples - start);
            ASSERT_TRUE (reader->read (&block, 0, n, start, true, true));
            const auto there = std::min<juce::int64> (n, reader->lengthInSamples - start);
            for (int i = 0; i < there; ++i)
                silent = silent || block.getSample (0, i) == 0.0f;
            read += std::max<juce::int64> (0, there);
        }
        EXPECT_TRUE (reader->cutShortWhileRead());
        EXPECT_EQ (reader->promisedFrames(), frames);
        EXPECT_LT (read, frames / 2 + 1);
        EXPECT_GT (read, frames / 2 - 8192);
        EXPECT_FALSE (silent);
        EXPECT_NE (velmora::cli::cutShortMessage (cut, *reader).indexOf ("cut.") , -1);
#endif
    }
}
} // namespace

#if ! defined(_WIN32)
namespace
{
// An unfinished recording past 4 GiB (its data size left at 0xFFFFFFFF) is read to its end, not
// cut at what a RIFF header can state. The file is sparse: it takes no room on the disk.
TEST_F (TakeFiles, AnUnfinishedRecordingPast4GiBIsReadToItsEnd)
{
    WavBytes wav;
    wav.frames = 0;
    wav.declaredDataSize = 0xFFFFFFFF;
    const auto in = write ("huge.wav", wav);
    const juce::int64 audioBytes = 0x100000000LL + 2 * 48000; // 4 GiB and one second of 16-bit mono
    ASSERT_EQ (::truncate (in.getFullPathName().toRawUTF8(), (off_t) (in.getSize() + audioBytes)), 0);

    juce::String error, warning;
    const auto reader = velmora::cli::openAudioFile (in, error, &warning);
    ASSERT_NE (reader, nullptr) << error;
    EXPECT_EQ (reader->lengthInSamples, audioBytes / 2);
    EXPECT_NE (warning.indexOf (juce::String (audioBytes / 2) + " frames"), -1) << warning;
    juce::AudioBuffer<float> last (1, 100);
    EXPECT_TRUE (reader->read (&last, 0, 100, reader->lengthInSamples - 100, true, true));
    in.deleteFile();
}
} // namespace
#endif
