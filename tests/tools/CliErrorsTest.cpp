/*
 * Checks how the command line tool fails: which exit code it gives, what it prints on which
 * stream, and what it leaves on disk. Tables of bad arguments go through runCli in scratch
 * folders, and each result is checked for its message, an empty standard output and no output
 * file. Further tests cover the parsing of dashes and equals signs and an existing output that
 * must survive a failed run. For a standard output that cannot be written, the test calls
 * velmora::cli::run directly with its own streams. The last test checks the characters the
 * progress line writes to clear itself.
 */
#include "CliTestSupport.h"

namespace
{
using clitest::runCli;

TEST (CliErrors, BadInputGivesOneLineErrorNonZeroExitAndNoOutput)
{
    const clitest::ScratchFolder scratch;
    const auto& dir = scratch.dir;
    ASSERT_TRUE (dir.isDirectory());

    const auto good = dir.getChildFile ("good.wav");
    clitest::writeFile (good, 2, 48000.0, 16, 4800, [] (int, int i) { return clitest::tone (220.0, 48000.0, i, 0.3f); });
    const auto surround = dir.getChildFile ("surround.wav");
    // A valid WAV file, so the refusal is about its three channels and not its format.
    clitest::writeFile (surround, 3, 48000.0, 16, 4800, [] (int, int) { return 0.1f; });
    const auto text = dir.getChildFile ("notes.wav");
    text.replaceWithText ("not audio at all");
    const auto badPreset = dir.getChildFile ("bad.velmora");
    // Well-formed XML, so it is the preset's content that gets refused, not its syntax.
    badPreset.replaceWithText ("<VelmoraState schemaVersion=\"9\"/>");

    // Shared by the cases and looked for after each one, so an output left behind shows up under
    // the case that wrote it.
    const auto outPath = dir.getChildFile ("out.wav").getFullPathName();
    const auto in = good.getFullPathName();

    // A failed file: exit 1 and one line. A usage error (also a bad option value): exit 2, the
    // message and the command's usage on stderr.
    struct Case
    {
        juce::StringArray args;
        int exitCode;
        const char* expectedInMessage;
    };
    // The text after --set must be valid as a whole: 12dB is refused although it starts with a
    // number, and nan although C's own parsing accepts it. In --set=input=30 the first equals sign
    // ends the option's name and the rest, input=30, is its value.
    const Case cases[] = {
        { { "process", dir.getChildFile ("missing.wav").getFullPathName(), outPath }, 1, "no such file" },
        { { "process", text.getFullPathName(), outPath }, 1, "not a WAV, AIFF or FLAC" },
        { { "process", surround.getFullPathName(), outPath }, 1, "3 channels" },
        { { "process", in, outPath, "--preset", badPreset.getFullPathName() }, 1, "not a valid Velmora preset" },
        { { "process", in, dir.getChildFile ("no/such/folder/out.wav").getFullPathName() }, 1, "folder does not exist" },
        { { "process", in, dir.getFullPathName() + "/" }, 1, "" },
        { { "process", in, dir.getChildFile ("out.flac").getFullPathName() }, 1, "must be a WAV file" },
        { { "process", in, in }, 1, "same file" },
        { { "process", in, outPath, "--set", "wobble=3" }, 2, "unknown parameter \"wobble\"" },
        { { "process", in, outPath, "--set", "input=loud" }, 2, "not a number" },
        { { "process", in, outPath, "--set", "input=12dB" }, 2, "not a number" },
        { { "process", in, outPath, "--set=input=30" }, 2, "out of range" },
        { { "process", in, outPath, "--set", "mudHz=nan" }, 2, "not a number" },
        { { "process", in, outPath, "--set", "lowSlope=5" }, 2, "not a choice" },
        { { "process", in, outPath, "--set", "gateMode=Medium" }, 2, "not a choice" },
        { { "process", in, outPath, "--set", "gateOn=maybe" }, 2, "not a switch value" },
        { { "process", in, outPath, "--block", "0" }, 2, "--block must be" },
        { { "process", in, outPath, "--block=x" }, 2, "--block must be" },
        { { "process", in, outPath, "--float=yes" }, 2, "--float takes no value" },
        { { "process", in, outPath, "--wat" }, 2, "unknown option --wat" },
        { { "process", in }, 2, "expected IN and OUT" },
        { { "process", in, outPath, "--jobs", "0" }, 2, "--jobs must be" },
        { { "tune", in, "--reference", "500" }, 2, "out of range" },
        { { "tune", in, "--reference" }, 2, "--reference needs a value" },
        { { "tune", in, "--csv", "--csv" }, 2, "--csv is given twice" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto r = runCli (c.args);
        EXPECT_EQ (r.exitCode, c.exitCode);
        // Only the first line is searched, so the reason must come before the usage text. With no
        // line break at all, find gives npos and substr takes the whole text.
        EXPECT_NE (r.err.substr (0, r.err.find ('\n')).find (c.expectedInMessage), std::string::npos) << r.err;
        if (c.exitCode == velmora::cli::exitFailure)
            EXPECT_EQ (std::count (r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        else
            EXPECT_NE (r.err.find ("Usage: velmora " + c.args[0].toStdString()), std::string::npos) << r.err;
        EXPECT_TRUE (r.out.empty()) << r.out;
        EXPECT_FALSE (juce::File (outPath).exists());
    }

    // An unknown command: the main usage on stderr.
    const auto r = runCli ({ "bogus" });
    EXPECT_EQ (r.exitCode, velmora::cli::exitUsage);
    EXPECT_NE (r.err.find ("Usage: velmora <command>"), std::string::npos);
    // No arguments at all counts as a usage error too.
    EXPECT_EQ (runCli ({}).exitCode, velmora::cli::exitUsage);
}

// "--" ends the options: a file whose name starts with a dash is a file; "--opt=value" is "--opt value".
TEST (CliErrors, DoubleDashEndsTheOptionsAndEqualsGivesAValue)
{
    const clitest::ScratchFolder scratch;
    ASSERT_TRUE (scratch.dir.isDirectory());
    // The file names must be relative here, since a full path would not start with a dash. The
    // working directory belongs to the whole process, so it is put back at the end for the tests
    // that follow; the checks in between are EXPECTs, which do not return early.
    const auto oldCwd = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (scratch.dir.setAsCurrentWorkingDirectory());
    clitest::writeFile (scratch.dir.getChildFile ("-take.wav"), 1, 48000.0, 16, 4800,
                        [] (int, int i) { return clitest::tone (220.0, 48000.0, i, 0.3f); });

    // Both names after "--" start with a dash, so input and output are each tested. The value of
    // --set is output=-6, with its own equals sign and a minus.
    auto r = runCli ({ "process", "--set=output=-6", "--block=256", "--", "-take.wav", "-out.wav" });
    EXPECT_EQ (r.exitCode, 0) << r.err;
    EXPECT_TRUE (scratch.dir.getChildFile ("-out.wav").existsAsFile());
    // Without "--" the same input name is read as an option, which is a usage error.
    r = runCli ({ "process", "-take.wav", "out.wav" });
    EXPECT_EQ (r.exitCode, velmora::cli::exitUsage);
    oldCwd.setAsCurrentWorkingDirectory();
}

TEST (CliErrors, AFailedRunLeavesAnExistingOutputIntact)
{
    const clitest::ScratchFolder scratch;
    const auto& dir = scratch.dir;
    ASSERT_TRUE (dir.isDirectory());
    const auto in = dir.getChildFile ("in.wav");
    clitest::writeFile (in, 1, 48000.0, 16, 4800, [] (int, int i) { return clitest::tone (220.0, 48000.0, i, 0.3f); });
    const auto out = dir.getChildFile ("out.wav");
    // The content only has to be recognisable afterwards; it need not be audio.
    ASSERT_TRUE (out.replaceWithText ("precious"));

    // The paths are valid and the value given for threshold is what makes the run fail.
    const auto r = runCli ({ "process", in.getFullPathName(), out.getFullPathName(), "--set", "threshold=5" });
    EXPECT_NE (r.exitCode, 0);
    EXPECT_EQ (out.loadFileAsString(), "precious");

    // No stray temporary files are left beside it either.
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 2);
    // Counted again with hidden files, so that a temporary file with a hidden name is noticed too.
    // The two entries are in.wav and out.wav.
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
}
} // namespace

namespace
{
// An output stream that takes nothing, as standard output on a full disk.
struct FullDisk : std::streambuf
{
    // The buffer has no space of its own, so each single character written comes here at once.
    // Returning eof makes the ostream set its badbit.
    int overflow (int) override { return traits_type::eof(); }
    // Reports that none of the characters were taken, which sets the badbit for whole strings as
    // well. The inherited sync still succeeds, so a flush alone shows no error; the failure is in
    // the stream's state.
    std::streamsize xsputn (const char*, std::streamsize) override { return 0; }
};

// A report that cannot be written out is a failure, never exit 0 with half of it.
TEST (CliErrors, AFailedWriteToStandardOutputFails)
{
    const clitest::ScratchFolder scratch;
    const auto take = scratch.dir.getChildFile ("take.wav");
    clitest::writeFile (take, 1, 48000.0, 16, 4800, [] (int, int i) { return clitest::tone (220.0, 48000.0, i, 0.3f); });

    // One command that reads a file and one that needs none.
    for (const juce::StringArray& args : { juce::StringArray { "analyze", take.getFullPathName(), "--json" }, juce::StringArray { "params" } })
    {
        SCOPED_TRACE (args.joinIntoString (" "));
        FullDisk full;
        std::ostream out (&full);
        // Errors go to a working stream, so the message can still be read when standard output
        // takes nothing.
        std::ostringstream err;
        velmora::cli::Console console { out, err, false };
        EXPECT_EQ (velmora::cli::run (args, console), velmora::cli::exitFailure);
        EXPECT_NE (err.str().find ("cannot write to the standard output"), std::string::npos) << err.str();
    }
}
} // namespace

#include "Progress.h"

namespace
{
// The progress line is cleared with spaces: Windows' classic console prints escape codes as text.
TEST (Progress, ClearsItsLineWithoutEscapeCodes)
{
    std::ostringstream shown;
    {
        // The inner scope ends the object's life before the text is read, so whatever its
        // destructor may write is checked too.
        velmora::cli::Progress progress (shown, true, "processing");
        progress.update (50, 100);
        progress.clear();
    }
    const auto text = shown.str();
    EXPECT_EQ (text.find ('\x1b'), std::string::npos) << text;
    // The text starts with a carriage return, and the bar is what stands between it and the next
    // one. In "\rabc\r   \r" the second return is at index 4, so 3 characters are taken from index
    // 1: "abc".
    const auto bar = text.substr (1, text.find ('\r', 1) - 1);
    // As many spaces as the bar has characters, or its end would stay visible. The last return
    // puts the cursor back at the start of the line.
    EXPECT_NE (text.find ("\r" + std::string (bar.size(), ' ') + "\r"), std::string::npos) << text;
}
} // namespace
