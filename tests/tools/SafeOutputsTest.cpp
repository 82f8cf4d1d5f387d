#include "CliTestSupport.h"
#include "FileReplacement.h"
#include "FileSystemCalls.h"
#include "OutputNames.h"

namespace
{
using clitest::runCli;

class SafeOutputs : public clitest::InScratchFolder
{
protected:
    juce::File take (const juce::String& name, float amplitude = 0.3f)
    {
        const auto file = dir.getChildFile (name);
        file.getParentDirectory().createDirectory();
        clitest::writeFile (file, 1, 48000.0, 16, 4800, [amplitude] (int, int i) { return clitest::tone (220.0, 48000.0, i, amplitude); });
        return file;
    }
};

// A file that exists is refused with the reason and left as it was, unless --overwrite is given;
// the other files of a batch go on.
TEST_F (SafeOutputs, AnExistingFileIsReplacedOnlyWhenAsked)
{
    const auto take1 = take ("takes/take1.wav"), take2 = take ("takes/take2.wav", 0.6f);
    const auto notes = dir.getChildFile ("notes.wav");
    ASSERT_TRUE (notes.replaceWithText ("my notes"));
    const auto prepped = dir.getChildFile ("prepped");
    ASSERT_TRUE (prepped.createDirectory());
    const auto existingOutput = prepped.getChildFile ("take2.wav");
    ASSERT_TRUE (existingOutput.replaceWithText ("an earlier mix"));
    const auto take2Bytes = take2.loadFileAsString();

    struct Case
    {
        juce::StringArray args;
        const char* reason;
        juce::File kept;
        juce::String content;
    };
    const Case cases[] = {
        // A wildcard that matched two takes is IN OUT: the second take must survive.
        { { "process", take1.getFullPathName(), take2.getFullPathName() }, "is an audio file", take2, take2Bytes },
        { { "process", take1.getFullPathName(), notes.getFullPathName() }, "exists", notes, "my notes" },
        { { "process", take1.getFullPathName(), take2.getFullPathName(), "--out-dir", prepped.getFullPathName() }, "exists",
          existingOutput, "an earlier mix" },
        { { "analyze", take1.getFullPathName(), "--png", notes.getFullPathName().replace (".wav", ".png") }, "", {}, {} },
        { { "analyze", "--make-example", notes.getFullPathName() }, "exists", notes, "my notes" },
    };
    ASSERT_TRUE (dir.getChildFile ("notes.png").replaceWithText ("a plot"));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto r = runCli (c.args);
        EXPECT_EQ (r.exitCode, velmora::cli::exitFailure) << r.err;
        EXPECT_NE (r.err.find (c.reason), std::string::npos) << r.err;
        EXPECT_NE (r.err.find ("--overwrite"), std::string::npos) << r.err;
        if (c.kept != juce::File())
        {
            EXPECT_EQ (c.kept.loadFileAsString(), c.content);
        }
    }
    EXPECT_EQ (dir.getChildFile ("notes.png").loadFileAsString(), "a plot");
    // In the batch, the take with no output yet was written.
    EXPECT_NE (clitest::readWholeFile (prepped.getChildFile ("take1.wav")), nullptr);

    // Asked: replaced.
    const auto r = runCli ({ "process", take1.getFullPathName(), take2.getFullPathName(), "--out-dir", prepped.getFullPathName(),
                             "--overwrite" });
    EXPECT_EQ (r.exitCode, 0) << r.err;
    EXPECT_NE (clitest::readWholeFile (existingOutput), nullptr);
}

// A file that appears at the target while the output is written is kept: the move refuses it.
TEST_F (SafeOutputs, AFileThatAppearsWhileWritingIsKept)
{
    const auto target = dir.getChildFile ("out.txt");
    velmora::cli::FileReplacement file;
    juce::String error;
    auto* out = file.open (target, velmora::cli::ExistingFile::keep, error);
    ASSERT_NE (out, nullptr) << error;
    out->writeText ("new", false, false, nullptr);
    ASSERT_TRUE (target.replaceWithText ("someone else's"));

    EXPECT_FALSE (file.commit (error));
    EXPECT_NE (error.indexOf ("appeared while writing"), -1) << error;
    EXPECT_EQ (target.loadFileAsString(), "someone else's");
}

// Prepared takes beside the raw ones or in a folder, named by a suffix or a pattern; patterns and
// folders that cannot be meant are usage errors.
TEST_F (SafeOutputs, OutputsAreNamedBySuffixOrPattern)
{
    const auto take1 = take ("takes/take1.wav"), take2 = take ("takes/Take 2.wav");
    const auto takes = take1.getParentDirectory();
    const auto prepped = dir.getChildFile ("prepped");
    ASSERT_TRUE (prepped.createDirectory());

    auto r = runCli ({ "process", take1.getFullPathName(), take2.getFullPathName(), "--suffix", "-prep" });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    EXPECT_NE (clitest::readWholeFile (takes.getChildFile ("take1-prep.wav")), nullptr);
    EXPECT_NE (clitest::readWholeFile (takes.getChildFile ("Take 2-prep.wav")), nullptr);

    r = runCli ({ "process", take1.getFullPathName(), "--name", "{stem} (DI).{ext}", "--out-dir", prepped.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    EXPECT_NE (clitest::readWholeFile (prepped.getChildFile ("take1 (DI).wav")), nullptr);

    // The second run refuses the first run's outputs.
    EXPECT_EQ (runCli ({ "process", take1.getFullPathName(), "--suffix", "-prep" }).exitCode, velmora::cli::exitFailure);

    const juce::StringArray usageErrors[] = {
        { "--out-dir", "" },
        { "--suffix", "" },
        { "--suffix", "-a", "--name", "{stem}.{ext}" },
        { "--name", "sub/{stem}.{ext}" },
        { "--name", "{stem}-{take}.{ext}" },
        { "--name", "same.wav" }, // every take onto one file
    };
    for (auto args : usageErrors)
    {
        SCOPED_TRACE (args.joinIntoString (" "));
        args.insert (0, "process");
        args.add (take1.getFullPathName());
        args.add (take2.getFullPathName());
        r = runCli (args);
        EXPECT_EQ (r.exitCode, velmora::cli::exitUsage) << r.err;
    }

    const auto aFile = dir.getChildFile ("afile");
    ASSERT_TRUE (aFile.replaceWithText ("x"));
    r = runCli ({ "process", take1.getFullPathName(), "--out-dir", aFile.getFullPathName() });
    EXPECT_EQ (r.exitCode, velmora::cli::exitFailure);
    EXPECT_NE (r.err.find ("is a file, not a folder"), std::string::npos) << r.err;
}

// Names that differ only in case are one file where the folder ignores case (Windows, macOS):
// two such outputs are refused up front, not both reported as written.
TEST_F (SafeOutputs, NamesDifferingInCaseCollideWhereTheFolderIgnoresCase)
{
    const auto upper = take ("A/Take.wav"), lower = take ("B/take.wav");
    const auto out = dir.getChildFile ("out");
    ASSERT_TRUE (out.createDirectory());

    // What the folder really does, found by trying it.
    ASSERT_TRUE (out.getChildFile ("Probe").replaceWithText ("1"));
    const bool ignoresCase = out.getChildFile ("PROBE").exists();
    ASSERT_TRUE (out.getChildFile ("Probe").deleteFile());
    EXPECT_EQ (velmora::cli::folderIgnoresCase (out), ignoresCase);

    const auto r = runCli ({ "process", upper.getFullPathName(), lower.getFullPathName(), "--out-dir", out.getFullPathName() });
    if (ignoresCase)
    {
        EXPECT_EQ (r.exitCode, velmora::cli::exitUsage) << r.err;
        EXPECT_NE (r.err.find ("would be one file"), std::string::npos) << r.err;
        EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFiles), 0);
    }
    else
    {
        EXPECT_EQ (r.exitCode, 0) << r.err;
        EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFiles), 2);
    }
}

// What a killed run left is removed by the next run that writes there, which says so; a
// temporary file of a run still going is left alone.
TEST_F (SafeOutputs, LeftoversOfAKilledRunAreRemovedAndNamed)
{
    const auto input = take ("take.wav");
    const auto leftover = dir.getChildFile (".velmora-p2147483600-0a1b2c3d.tmp"); // no such process
    const auto running = dir.getChildFile (".velmora-p" + juce::String (velmora::cli::currentProcessId()) + "-0a1b2c3d.tmp");
    ASSERT_TRUE (leftover.replaceWithText ("half a take"));
    ASSERT_TRUE (running.replaceWithText ("not ours to judge"));

    const auto r = runCli ({ "process", input.getFullPathName(), dir.getChildFile ("out.wav").getFullPathName() });
    EXPECT_EQ (r.exitCode, 0) << r.err;
    EXPECT_FALSE (leftover.exists());
    EXPECT_TRUE (running.exists());
    EXPECT_NE (r.err.find ("removed 1 temporary file that an interrupted run left"), std::string::npos) << r.err;
    EXPECT_NE (r.err.find (leftover.getFileName().toStdString()), std::string::npos) << r.err;
}
} // namespace

namespace
{
// 32-bit integer samples cannot pass the float audio path unchanged: refused up front with the
// way out, never written as float and called 32-bit.
TEST_F (SafeOutputs, ThirtyTwoBitIntegerTakesAreRefusedWithTheWayOut)
{
    juce::MemoryOutputStream wav;
    const int frames = 4800;
    wav.write ("RIFF", 4);
    wav.writeInt (36 + frames * 4);
    wav.write ("WAVEfmt ", 8);
    wav.writeInt (16);
    wav.writeShort (1); // PCM
    wav.writeShort (1);
    wav.writeInt (48000);
    wav.writeInt (48000 * 4);
    wav.writeShort (4);
    wav.writeShort (32);
    wav.write ("data", 4);
    wav.writeInt (frames * 4);
    for (int i = 0; i < frames; ++i)
        wav.writeInt ((int) std::lround (0.3 * 2147483647.0 * std::sin (i * 0.03)));
    const auto intWav = dir.getChildFile ("int32.wav");
    ASSERT_TRUE (intWav.replaceWithData (wav.getData(), wav.getDataSize()));
    juce::MemoryOutputStream aiff;
    aiff.write ("FORM", 4);
    aiff.writeIntBigEndian (4 + 26 + 16 + frames * 4);
    aiff.write ("AIFFCOMM", 8);
    aiff.writeIntBigEndian (18);
    aiff.writeShortBigEndian (1);
    aiff.writeIntBigEndian (frames);
    aiff.writeShortBigEndian (32);
    const unsigned char rate48k[10] = { 0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0 }; // 80-bit extended 48000
    aiff.write (rate48k, 10);
    aiff.write ("SSND", 4);
    aiff.writeIntBigEndian (8 + frames * 4);
    aiff.writeIntBigEndian (0);
    aiff.writeIntBigEndian (0);
    for (int i = 0; i < frames; ++i)
        aiff.writeIntBigEndian ((int) std::lround (0.3 * 2147483647.0 * std::sin (i * 0.03)));
    const auto intAiff = dir.getChildFile ("int32.aiff");
    ASSERT_TRUE (intAiff.replaceWithData (aiff.getData(), aiff.getDataSize()));

    struct Case
    {
        juce::File in;
        const char* wayOut;
    };
    for (const auto& c : { Case { intWav, "give --float" }, Case { intAiff, "convert the take to 24-bit" } })
    {
        SCOPED_TRACE (c.in.getFileName());
        const auto out = dir.getChildFile ("out" + c.in.getFileExtension());
        const auto r = runCli ({ "process", c.in.getFullPathName(), out.getFullPathName() });
        EXPECT_EQ (r.exitCode, velmora::cli::exitFailure);
        EXPECT_NE (r.err.find ("32-bit integer samples"), std::string::npos) << r.err;
        EXPECT_NE (r.err.find (c.wayOut), std::string::npos) << r.err;
        EXPECT_FALSE (out.exists());
    }
    const auto r = runCli ({ "process", intWav.getFullPathName(), dir.getChildFile ("float.wav").getFullPathName(), "--float" });
    EXPECT_EQ (r.exitCode, 0) << r.err;
    EXPECT_NE (r.out.find ("32-bit float"), std::string::npos) << r.out;
}
} // namespace
