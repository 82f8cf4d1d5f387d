#include "CliTestSupport.h"

namespace
{
using clitest::runCli;

juce::StringArray lines (const std::string& text)
{
    juce::StringArray result;
    result.addLines (juce::String (text));
    result.removeEmptyStrings();
    return result;
}

TEST (TuneCommand, ReadsARecordedNoteInAudioTime)
{
    juce::TemporaryFile wav (".wav");
    // 2 s of silence, then 2 s of A2 (110 Hz) 10 cents sharp, at 44.1 kHz.
    const double rate = 44100.0;
    const double sharp = 110.0 * std::pow (2.0, 10.0 / 1200.0);
    clitest::writeFile (wav.getFile(), 1, rate, 24, (int) (4 * rate),
                        [&] (int, int i) { return i < 2 * rate ? 0.0f : clitest::tone (sharp, rate, i, 0.4f); });

    const auto r = runCli ({ "tune", wav.getFile().getFullPathName(), "--csv" });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    const auto rows = lines (r.out);
    ASSERT_GT (rows.size(), 10);
    EXPECT_EQ (rows[0], "time_s,frequency_hz,confidence,status,note,cents");

    // One reading per hop of 1024 capture samples (44100 / 3 Hz), the first once 4096 arrived.
    const double hopSeconds = 1024.0 / (rate / 3.0);
    juce::StringArray first, last;
    first.addTokens (rows[1], ",", "");
    last.addTokens (rows[rows.size() - 1], ",", "");
    EXPECT_NEAR (first[0].getDoubleValue(), 4096.0 / (rate / 3.0), 512.0 / rate + 1e-6);
    EXPECT_EQ (rows.size() - 1, (int) ((4.0 - 4096.0 / (rate / 3.0)) / hopSeconds) + 1);

    // Silence first: READY; at the end the note with its deviation.
    EXPECT_EQ (first[3], "READY");
    EXPECT_EQ (last[3], "TRACKING");
    EXPECT_EQ (last[4], "A2");
    EXPECT_NEAR (last[1].getDoubleValue(), sharp, 0.05);
    // Cents as a plain number; a reading without a note leaves note and cents empty.
    EXPECT_NEAR (last[5].getDoubleValue(), 10.0, 0.15) << last[5];
    EXPECT_TRUE (last[5].containsOnly ("-0123456789.")) << last[5];
    EXPECT_EQ (first[4], "");
    EXPECT_EQ (first[5], "");

    // The same file gives the same readings every time, whatever the machine is doing.
    EXPECT_EQ (runCli ({ "tune", wav.getFile().getFullPathName(), "--csv" }).out, r.out);
}

TEST (TuneCommand, ReferenceShiftsTheCentsAndIsValidated)
{
    juce::TemporaryFile wav (".wav");
    clitest::writeFile (wav.getFile(), 2, 48000.0, 16, 48000, [] (int, int i) { return clitest::tone (440.0, 48000.0, i, 0.5f); });

    auto r = runCli ({ "tune", wav.getFile().getFullPathName(), "--csv", "--reference", "432" });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    const auto rows = lines (r.out);
    juce::StringArray last;
    last.addTokens (rows[rows.size() - 1], ",", "");
    EXPECT_EQ (last[4], "A4");
    EXPECT_NEAR (last[5].getDoubleValue(), 31.8, 0.3) << last[5];

    r = runCli ({ "tune", wav.getFile().getFullPathName(), "--reference", "500" });
    EXPECT_EQ (r.exitCode, velmora::cli::exitUsage);
    EXPECT_NE (r.err.find ("out of range"), std::string::npos);

    r = runCli ({ "tune", wav.getFile().getFullPathName() });
    ASSERT_EQ (r.exitCode, 0);
    EXPECT_NE (r.out.find ("TRACKING"), std::string::npos);
    EXPECT_NE (r.out.find ("freq (Hz)"), std::string::npos);
}
} // namespace
