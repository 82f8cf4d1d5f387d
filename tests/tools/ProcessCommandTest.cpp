/*
 * Runs the tool's process, params, version and help commands and checks the exit code, the printed
 * text and the files written. The process tests generate a tone in the scratch folder, run the
 * command with the gate off and read the result back. They measure level over the second half of
 * the file only, which leaves out any settling at the start.
 */
#include "CliTestSupport.h"

namespace
{
using clitest::runCli;

class ProcessCommand : public clitest::InScratchFolder
{
};

TEST_F (ProcessCommand, KeepsFormatChannelsRateAndDepthAndAppliesSettings)
{
    struct Case
    {
        const char* ext;
        int channels;
        double rate;
        int bits;
    };
    const Case cases[] = { { "wav", 2, 48000.0, 24 }, { "wav", 1, 44100.0, 16 }, { "aiff", 2, 96000.0, 24 },
                           { "flac", 1, 48000.0, 16 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.ext) + " " + juce::String (c.channels) + " ch " + juce::String (c.rate));
        const auto in = dir.getChildFile (juce::String ("in.") + c.ext);
        // The two wav cases use the same file names, so the second one finds the first one's
        // output in place and needs --overwrite. The input is no problem, since writeFile deletes
        // any old file.
        const auto out = dir.getChildFile (juce::String ("out.") + c.ext);
        const int frames = (int) c.rate; // one second of a 1 kHz tone at -6 dBFS
        clitest::writeFile (in, c.channels, c.rate, c.bits, frames, [&] (int, int i) { return clitest::tone (1000.0, c.rate, i, 0.5f); });

        // 333 divides none of the frame counts: 48000 frames are 144 blocks of 333 and a last one
        // of 48. The exact length check below fails if that short block is dropped or padded.
        const auto r = runCli ({ "process", in.getFullPathName(), out.getFullPathName(), "--set", "gateOn=off", "--set",
                                 "output=-6", "--block", "333", "--overwrite" });
        ASSERT_EQ (r.exitCode, 0) << r.err;
        EXPECT_NE (r.out.find ("output peak"), std::string::npos);

        const auto written = clitest::readWholeFile (out);
        ASSERT_NE (written, nullptr);
        EXPECT_EQ (written->samples.getNumChannels(), c.channels);
        EXPECT_EQ (written->samples.getNumSamples(), frames);
        EXPECT_EQ (written->sampleRate, c.rate);
        EXPECT_EQ (written->bitsPerSample, c.bits);
        // 1 kHz passes the default EQ; -6 dB output halves it.
        EXPECT_NEAR (written->samples.getMagnitude (0, frames / 2, frames / 2), 0.25f, 0.01f);
    }
}

TEST_F (ProcessCommand, FloatOutputAndPresetBeforeSet)
{
    const auto in = dir.getChildFile ("in.wav");
    const auto out = dir.getChildFile ("out.wav");
    clitest::writeFile (in, 2, 48000.0, 16, 48000, [] (int, int i) { return clitest::tone (1000.0, 48000.0, i, 0.9f); });

    // Trim +6 dB on a 0.9 peak exceeds full scale: only float output keeps it.
    const auto r = runCli ({ "process", in.getFullPathName(), out.getFullPathName(), "--float", "--set", "gateOn=0",
                             "--set", "input=6" });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    const auto written = clitest::readWholeFile (out);
    ASSERT_NE (written, nullptr);
    EXPECT_TRUE (written->floatingPoint);
    // The input has 16 bits, so a depth of 32 can only come from --float.
    EXPECT_EQ (written->bitsPerSample, 32);
    // +6 dB is a factor of about 1.995, so the 0.9 peak becomes about 1.8. Fixed-point samples
    // would stop at 1.0, and the limit of 1.5 separates the two clearly.
    EXPECT_GT (written->samples.getMagnitude (0, 24000, 24000), 1.5f);
}

TEST_F (ProcessCommand, ParamsVersionAndHelp)
{
    auto r = runCli ({ "params" });
    ASSERT_EQ (r.exitCode, 0);
    for (const char* id : { "input", "lowSlope", "mudHz", "tunerMute" })
        EXPECT_NE (r.out.find (id), std::string::npos) << id;
    // A choice is listed by its readable label, not just by a number.
    EXPECT_NE (r.out.find ("48 dB/oct"), std::string::npos);

    r = runCli ({ "--version" });
    EXPECT_EQ (r.exitCode, 0);
    // The whole output must match, so an extra line fails. The literals join at compile time,
    // which needs VELMORA_VERSION to be a string literal.
    EXPECT_EQ (r.out, "velmora " VELMORA_VERSION "\n");

    for (const char* command : { "process", "tune", "params", "analyze" })
    {
        // Help counts as success and goes to the normal output; text sent to the error stream
        // would not be found here.
        r = runCli ({ command, "--help" });
        EXPECT_EQ (r.exitCode, 0) << command;
        EXPECT_NE (r.out.find ("Usage: velmora"), std::string::npos) << command;
    }
}
} // namespace
