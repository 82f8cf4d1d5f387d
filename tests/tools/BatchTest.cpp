#include "CliTestSupport.h"

namespace
{
using clitest::runCli;

juce::StringArray linesOf (const std::string& text)
{
    juce::StringArray lines;
    lines.addLines (juce::String::fromUTF8 (text.c_str()));
    lines.removeEmptyStrings();
    return lines;
}

class Batch : public clitest::InScratchFolder
{
protected:
    void SetUp() override
    {
        clitest::InScratchFolder::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE (outDir.createDirectory());
        for (int i = 0; i < 3; ++i)
        {
            const auto take = dir.getChildFile ("take" + juce::String (i) + ".wav");
            clitest::writeFile (take, 1 + i % 2, 48000.0, 24, 48000, [i] (int, int n) { return clitest::tone (110.0 * (i + 1), 48000.0, n, 0.3f); });
            inputs.add (take.getFullPathName());
        }
        const auto broken = dir.getChildFile ("broken.wav");
        ASSERT_TRUE (broken.replaceWithText ("not audio"));
        inputs.insert (1, broken.getFullPathName());
        inputs.add (dir.getChildFile ("missing.wav").getFullPathName());
    }

    const juce::File outDir = dir.getChildFile ("out");
    juce::StringArray inputs;
};

// Every file is processed on its own: a failure is named with its reason, the others go on, the
// exit status says that one failed, and nothing partial is left.
TEST_F (Batch, ProcessWritesEveryGoodFileAndNamesEachFailure)
{
    juce::StringArray args { "process", "--out-dir", outDir.getFullPathName(), "--jobs", "2", "--set", "gateOn=off" };
    args.addArray (inputs);
    const auto r = runCli (args);
    EXPECT_EQ (r.exitCode, velmora::cli::exitFailure);
    EXPECT_NE (r.err.find ("processed 3 of 5 files"), std::string::npos) << r.err;
    EXPECT_NE (r.err.find ("broken.wav: broken.wav is not a WAV, AIFF or FLAC audio file"), std::string::npos) << r.err;
    EXPECT_NE (r.err.find ("missing.wav: cannot read"), std::string::npos) << r.err;
    EXPECT_EQ (outDir.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3);
    for (int i = 0; i < 3; ++i)
    {
        const auto written = clitest::readWholeFile (outDir.getChildFile ("take" + juce::String (i) + ".wav"));
        ASSERT_NE (written, nullptr);
        EXPECT_EQ (written->samples.getNumSamples(), 48000);
        EXPECT_EQ (written->samples.getNumChannels(), 1 + i % 2);
    }
    // The reports come in the files' order.
    EXPECT_LT (r.out.find ("take0.wav"), r.out.find ("take1.wav"));
    EXPECT_LT (r.out.find ("take1.wav"), r.out.find ("take2.wav"));

    // All good: exit 0, once the outputs that exist may be replaced. The output folder must exist;
    // two inputs of one name would collide.
    EXPECT_EQ (runCli ({ "process", "--out-dir", outDir.getFullPathName(), inputs[0], inputs[2], "--overwrite" }).exitCode, 0);
    EXPECT_EQ (runCli ({ "process", "--out-dir", dir.getChildFile ("none").getFullPathName(), inputs[0] }).exitCode, 1);
    EXPECT_EQ (runCli ({ "process", "--out-dir", outDir.getFullPathName(), inputs[0], inputs[0] }).exitCode, 2);
    // An output folder that holds the inputs would overwrite them: each is refused.
    const auto same = runCli ({ "process", "--out-dir", dir.getFullPathName(), inputs[0] });
    EXPECT_EQ (same.exitCode, 1);
    EXPECT_NE (same.err.find ("same file"), std::string::npos);
}

// Many takes: one table, or one JSON line per file (failures too), each standing alone.
TEST_F (Batch, AnalyzeGivesOneTableOrOneJsonLinePerFile)
{
    juce::StringArray args { "analyze", "--jobs", "2" };
    args.addArray (inputs);
    auto r = runCli (args);
    EXPECT_EQ (r.exitCode, velmora::cli::exitFailure);
    auto rows = linesOf (r.out);
    ASSERT_EQ (rows.size(), 4) << r.out; // the header and the three takes
    EXPECT_TRUE (rows[0].startsWith ("take"));
    EXPECT_TRUE (rows[1].startsWith ("take0.wav"));
    EXPECT_TRUE (rows[3].startsWith ("take2.wav"));
    EXPECT_NE (r.err.find ("analysed 3 of 5 files; 2 failed"), std::string::npos) << r.err;

    args.add ("--json");
    r = runCli (args);
    EXPECT_EQ (r.exitCode, velmora::cli::exitFailure);
    rows = linesOf (r.out);
    ASSERT_EQ (rows.size(), 5) << r.out;
    for (int i = 0; i < rows.size(); ++i)
    {
        juce::var line;
        ASSERT_TRUE (juce::JSON::parse (rows[i], line).wasOk()) << rows[i];
        EXPECT_EQ (line["path"].toString(), inputs[i]);
        EXPECT_EQ (line["error"].isVoid(), i != 1 && i != 4) << rows[i];
    }

    // One file with --json: one line too, so that runs over single files (job runners that spread
    // them over machines) add up to JSON Lines; a failure is a line with its error. --pretty
    // indents one report for reading.
    struct Case
    {
        juce::StringArray args;
        int exitCode;
        int lines;
    };
    const Case cases[] = {
        { { "analyze", inputs[0], "--json" }, 0, 1 },
        { { "analyze", inputs[0], "--json-lines" }, 0, 1 },
        { { "analyze", inputs[1], "--json" }, 1, 1 },
        { { "analyze", inputs[4], "--json" }, 1, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        r = runCli (c.args);
        EXPECT_EQ (r.exitCode, c.exitCode) << r.err;
        ASSERT_EQ (linesOf (r.out).size(), c.lines) << r.out;
        juce::var line;
        EXPECT_TRUE (juce::JSON::parse (linesOf (r.out)[0], line).wasOk());
        EXPECT_EQ (line["error"].isVoid(), c.exitCode == 0) << r.out;
        EXPECT_EQ (r.err.find ("analysed"), std::string::npos) << r.err;
    }
    r = runCli ({ "analyze", inputs[0], "--json", "--pretty" });
    EXPECT_EQ (r.exitCode, 0) << r.err;
    EXPECT_GT (linesOf (r.out).size(), 10);
    EXPECT_EQ (runCli ({ "analyze", inputs[0], inputs[2], "--json", "--pretty" }).exitCode, velmora::cli::exitUsage);
}
} // namespace

#if ! defined(_WIN32)
namespace
{
// The README's GNU parallel lines, run as written on this machine (-S : is the local host).
TEST_F (Batch, TheReadmesParallelExamplesWorkAsWritten)
{
    if (std::system ("parallel --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "GNU parallel is not installed";
    const auto tool = juce::File (VELMORA_CLI_PATH);
    const auto takes = dir.getChildFile ("takes");
    ASSERT_TRUE (takes.createDirectory());
    for (const char* name : { "take0.wav", "take2.wav" })
        ASSERT_TRUE (dir.getChildFile (name).copyFileTo (takes.getChildFile (name)));

    const auto script = dir.getChildFile ("session.sh");
    ASSERT_TRUE (script.replaceWithText (
        "set -e\ncd \"" + dir.getFullPathName() + "\"\nexport PATH=\"" + tool.getParentDirectory().getFullPathName() + ":$PATH\"\n"
        "mkdir -p prepped\n"
        "parallel -S : --jobs 1 velmora analyze {} --json ::: takes/*.wav > session.jsonl\n"
        "parallel -S : --jobs 1 --joblog runs.log velmora process {} --out-dir prepped ::: takes/*.wav > /dev/null 2>&1\n"
        "parallel -S : --jobs 1 --transferfile {} --return {.}-prep.wav --cleanup velmora process {} --suffix -prep ::: takes/*.wav "
        "> /dev/null 2>&1\n",
        false, false, "\n"));
    ASSERT_EQ (std::system (("bash \"" + script.getFullPathName() + "\"").toRawUTF8()), 0);

    EXPECT_EQ (linesOf (dir.getChildFile ("session.jsonl").loadFileAsString().toStdString()).size(), 2);
    for (const char* name : { "prepped/take0.wav", "prepped/take2.wav", "takes/take0-prep.wav", "takes/take2-prep.wav" })
        EXPECT_NE (clitest::readWholeFile (dir.getChildFile (name)), nullptr) << name;
}
} // namespace
#endif
