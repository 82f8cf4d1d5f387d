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
    clitest::writeFile (surround, 3, 48000.0, 16, 4800, [] (int, int) { return 0.1f; });
    const auto text = dir.getChildFile ("notes.wav");
    text.replaceWithText ("not audio at all");
    const auto badPreset = dir.getChildFile ("bad.velmora");
    badPreset.replaceWithText ("<VelmoraState schemaVersion=\"9\"/>");

    const auto outPath = dir.getChildFile ("out.wav").getFullPathName();
    const auto in = good.getFullPathName();

    struct Case
    {
        juce::StringArray args;
        const char* expectedInMessage;
    };
    const Case cases[] = {
        { { "process", dir.getChildFile ("missing.wav").getFullPathName(), outPath }, "no such file" },
        { { "process", text.getFullPathName(), outPath }, "not a WAV, AIFF or FLAC" },
        { { "process", surround.getFullPathName(), outPath }, "3 channels" },
        { { "process", in, outPath, "--set", "wobble=3" }, "unknown parameter \"wobble\"" },
        { { "process", in, outPath, "--set", "input=loud" }, "not a number" },
        { { "process", in, outPath, "--set", "input=12dB" }, "not a number" },
        { { "process", in, outPath, "--set", "input=30" }, "out of range" },
        { { "process", in, outPath, "--set", "mudHz=nan" }, "not a number" },
        { { "process", in, outPath, "--set", "lowSlope=5" }, "not a choice" },
        { { "process", in, outPath, "--set", "gateMode=Medium" }, "not a choice" },
        { { "process", in, outPath, "--set", "gateOn=maybe" }, "not a switch value" },
        { { "process", in, outPath, "--preset", badPreset.getFullPathName() }, "not a valid Velmora preset" },
        { { "process", in, dir.getChildFile ("no/such/folder/out.wav").getFullPathName() }, "folder does not exist" },
        { { "process", in, dir.getFullPathName() + "/" }, "" },
        { { "process", in, dir.getChildFile ("out.flac").getFullPathName() }, "must be a WAV file" },
        { { "process", in, in }, "same file" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto r = runCli (c.args);
        EXPECT_NE (r.exitCode, 0);
        EXPECT_NE (r.err.find (c.expectedInMessage), std::string::npos) << r.err;
        EXPECT_EQ (std::count (r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE (juce::File (outPath).exists());
    }

    // Usage errors.
    for (const juce::StringArray& args : { juce::StringArray { "bogus" }, juce::StringArray { "process", in },
                                          juce::StringArray { "process", in, outPath, "--block", "0" },
                                          juce::StringArray { "process", in, outPath, "--wat" } })
        EXPECT_EQ (runCli (args).exitCode, velmora::cli::exitUsage) << args.joinIntoString (" ");
}

TEST (CliErrors, AFailedRunLeavesAnExistingOutputIntact)
{
    const clitest::ScratchFolder scratch;
    const auto& dir = scratch.dir;
    ASSERT_TRUE (dir.isDirectory());
    const auto in = dir.getChildFile ("in.wav");
    clitest::writeFile (in, 1, 48000.0, 16, 4800, [] (int, int i) { return clitest::tone (220.0, 48000.0, i, 0.3f); });
    const auto out = dir.getChildFile ("out.wav");
    ASSERT_TRUE (out.replaceWithText ("precious"));

    const auto r = runCli ({ "process", in.getFullPathName(), out.getFullPathName(), "--set", "threshold=5" });
    EXPECT_NE (r.exitCode, 0);
    EXPECT_EQ (out.loadFileAsString(), "precious");

    // No stray temporary files are left beside it either.
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 2);
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
}
} // namespace
