#include "dsp/ResponseMeasurement.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// What the audio thread writes into the tuner's capture: channel 0 after the input trim, through
// two Butterworth low-pass sections at min (3000 Hz, 0.45 fs), one value per decimation period,
// zeros while the tuner panel is closed.
namespace
{
using dsptest::pi;
using dsptest::toDb;

constexpr double tapCutoffHz = 3000.0;

// The two sections' gain at f: each is 1 / sqrt (1 + r^4) with r = tan (pi f / fs) / tan (pi fc / fs),
// so -3.01 dB each and -6.02 dB together at the cutoff, and 24 dB per octave of r beyond it.
double tapResponseDb (double f, double fs)
{
    const double fc = std::min (tapCutoffHz, 0.45 * fs);
    const double r = std::tan (pi * f / fs) / std::tan (pi * fc / fs);
    return -20.0 * std::log10 (1.0 + std::pow (r, 4.0));
}

// A processor prepared as a host would, with its tuner thread stopped so that the capture
// keeps everything the tap writes, and the tuner panel open.
struct TapProbe
{
    VelmoraProcessor processor;
    double rate;
    long long position = 0;
    std::vector<float> output; // channel 0 of everything played

    explicit TapProbe (double sampleRate, const std::function<void (VelmoraProcessor&)>& setup = {}) : rate (sampleRate)
    {
        if (setup)
            setup (processor);
        processor.prepareToPlay (rate, 512);
        processor.getTunerWorker().stopThread (2000);
        processor.setTunerOpen (true);
    }

    void play (int frames, const std::function<float (long long)>& signal, int blockSize = 512)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int done = 0; done < frames; done += blockSize)
        {
            const int n = std::min (blockSize, frames - done);
            buffer.setSize (2, n, false, false, true);
            testutil::fill (buffer, position, signal);
            processor.processBlock (buffer, midi);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
            position += n;
        }
    }

    // Everything in the capture, oldest first.
    std::vector<float> drain()
    {
        std::vector<float> values ((size_t) processor.getTunerCapture().getNumReady());
        values.resize ((size_t) processor.getTunerCapture().read (values.data(), (int) values.size()));
        return values;
    }

    int decimation() const { return processor.getTunerCapture().getDecimation(); }
    double captureRate() const { return rate / decimation(); }
};

// Amplitude of a tone in the second half of a stream, relative to `amplitude`, in dB.
double toneGainDb (const std::vector<float>& x, double frequency, double streamRate, double amplitude)
{
    const size_t half = x.size() / 2;
    return toDb (std::abs (dsptest::toneAt (x, x.size() - half, half, frequency, streamRate)) / amplitude);
}

// The frequency at which a tone appears in the capture stream after decimation.
double aliasOf (double f, double captureRate)
{
    const double folded = std::fmod (f, captureRate);
    return std::min (folded, captureRate - folded);
}

TEST (TunerTap, ResponseIsTwoButterworthLowPassSectionsAtItsCutoff)
{
    struct Case
    {
        double hostRate, toneHz, toleranceDb;
    };
    const Case cases[] = {
        { 48000.0, 300.0, 0.01 },  // ~0 dB
        { 48000.0, 1500.0, 0.02 }, //
        { 48000.0, 3000.0, 0.02 }, // -6.02 dB
        { 48000.0, 4500.0, 0.05 }, //
        { 48000.0, 9000.0, 0.1 },  // -42 dB, seen at 3 kHz in the 12 kHz capture stream
        { 44100.0, 3000.0, 0.02 }, { 44100.0, 600.0, 0.01 }, { 96000.0, 3000.0, 0.02 }, { 22050.0, 3000.0, 0.02 },
        // At 6 kHz the cutoff is limited to 0.45 fs, 2700 Hz.
        { 6000.0, 2700.0, 0.02 },  { 6000.0, 300.0, 0.01 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.toneHz << " Hz at " << c.hostRate << " Hz");
        TapProbe probe (c.hostRate);
        probe.play ((int) c.hostRate, [&] (long long i) { return testutil::sine (c.toneHz, c.hostRate, i); });
        const auto captured = probe.drain();
        ASSERT_EQ (captured.size(), (size_t) (c.hostRate / probe.decimation()));

        const double measured = toneGainDb (captured, aliasOf (c.toneHz, probe.captureRate()), probe.captureRate(), 0.5);
        EXPECT_NEAR (measured, tapResponseDb (c.toneHz, c.hostRate), c.toleranceDb);
    }
    EXPECT_NEAR (tapResponseDb (3000.0, 48000.0), -6.0206, 1e-4);
}

TEST (TunerTap, OneValuePerDecimationFramesWhateverTheBlockSizes)
{
    struct Case
    {
        double rate;
        int decimation;
    };
    const Case cases[] = { { 48000.0, 4 }, { 44100.0, 3 }, { 96000.0, 8 }, { 32000.0, 2 }, { 22050.0, 1 } };
    // The long block yields more values than the tap gathers before it sends them.
    const int blockSizes[] = { 1, 2, 3, 1, 5, 7, 250, 511, 13, 6000 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        const auto tone = [&] (long long i) { return testutil::sine (110.0, c.rate, i); };
        TapProbe probe (c.rate);
        ASSERT_EQ (probe.decimation(), c.decimation);
        int frames = 0;
        std::vector<float> captured;
        for (int blockSize : blockSizes)
        {
            probe.play (blockSize, tone, blockSize);
            frames += blockSize;
            const auto values = probe.drain();
            captured.insert (captured.end(), values.begin(), values.end());
            EXPECT_EQ (captured.size(), (size_t) (frames / c.decimation)) << "after " << frames << " frames";
        }

        // The same frames in one block give the same values, in the same order.
        TapProbe oneBlock (c.rate);
        oneBlock.play (frames, tone, frames);
        EXPECT_EQ (oneBlock.drain(), captured);
    }
}

// With the tuner thread stopped or starved, the capture keeps its oldest values up to its
// capacity and drops the newer ones; the audio goes on untouched, and once read the capture takes
// the stream's values again.
TEST (TunerTap, AFullCaptureDropsTheNewestValuesAndLeavesTheAudioAlone)
{
    const auto tone = [] (long long i) { return testutil::sine (110.0, 48000.0, i); };
    const int frames = 4 * (TunerCapture::capacity + 100);
    TapProbe unread (48000.0), readOften (48000.0);

    unread.play (frames, tone);
    std::vector<float> stream;
    for (int done = 0; done < frames; done += 4096)
    {
        readOften.play (std::min (4096, frames - done), tone);
        const auto values = readOften.drain();
        stream.insert (stream.end(), values.begin(), values.end());
    }
    ASSERT_EQ (stream.size(), (size_t) frames / 4);

    const auto kept = unread.drain();
    ASSERT_EQ (kept.size(), (size_t) TunerCapture::capacity - 1); // a FIFO holds one less than its slots
    EXPECT_TRUE (std::equal (kept.begin(), kept.end(), stream.begin()));
    EXPECT_EQ (unread.output, readOften.output);

    unread.play (4096, tone);
    readOften.play (4096, tone);
    EXPECT_EQ (unread.drain(), readOften.drain());
}

TEST (TunerTap, ZerosWhileThePanelIsClosedWithTheFiltersKeptRunning)
{
    const auto guitar = [] (long long i) { return testutil::sine (110.0, 48000.0, i) + testutil::sine (1234.0, 48000.0, i, 0.2f); };

    TapProbe alwaysOpen (48000.0), openedLater (48000.0);
    openedLater.processor.setTunerOpen (false);

    alwaysOpen.play (12000, guitar);
    openedLater.play (12000, guitar);
    const auto whileClosed = openedLater.drain();
    ASSERT_EQ (whileClosed.size(), alwaysOpen.drain().size());
    for (float v : whileClosed)
        ASSERT_EQ (v, 0.0f);

    // Once the panel opens, the values are those of a tap that was open all along: no settling.
    openedLater.processor.setTunerOpen (true);
    alwaysOpen.play (2000, guitar);
    openedLater.play (2000, guitar);
    const auto reference = alwaysOpen.drain();
    EXPECT_EQ (openedLater.drain(), reference);
    EXPECT_GT (*std::max_element (reference.begin(), reference.end()), 0.5f);
}

TEST (TunerTap, SitsAfterTheInputTrimAndBeforeGateEqOutputAndMute)
{
    // A 300 Hz tone (the tap passes it at -0.001 dB); the capture's gain and the output's gain,
    // relative to the tone, after each setup.
    struct Case
    {
        const char* what;
        std::function<void (VelmoraProcessor&)> setup;
        float amplitude;
        double tapDb, outputAtMostDb;
    };
    const Case cases[] = {
        { "defaults", [] (VelmoraProcessor&) {}, 0.5f, 0.0, 0.1 },
        { "input trim +6 dB", [] (VelmoraProcessor& p) { testutil::setPlain (p, Param::input, 6.0f); }, 0.25f, 6.0, 6.1 },
        { "input trim -12 dB", [] (VelmoraProcessor& p) { testutil::setPlain (p, Param::input, -12.0f); }, 0.5f, -12.0, -11.9 },
        { "a tone 10 dB under the gate's threshold", [] (VelmoraProcessor&) {}, (float) dsptest::fromDb (-60.0), 0.0, -40.0 },
        { "low cut at 500 Hz, 48 dB/oct",
          [] (VelmoraProcessor& p)
          {
              testutil::setPlain (p, Param::lowHz, 500.0f);
              testutil::setPlain (p, Param::lowSlope, 4.0f);
          },
          0.5f, 0.0, -30.0 },
        { "mid gain +12 dB at 300 Hz",
          [] (VelmoraProcessor& p)
          {
              testutil::setPlain (p, Param::mudHz, 300.0f);
              testutil::setPlain (p, Param::mudDb, 12.0f);
          },
          0.05f, 0.0, 12.1 },
        { "output level -24 dB", [] (VelmoraProcessor& p) { testutil::setPlain (p, Param::output, -24.0f); }, 0.5f, 0.0, -23.9 },
        { "mute while tuning", [] (VelmoraProcessor& p) { testutil::setPlain (p, Param::tunerMute, 1.0f); }, 0.5f, 0.0, -60.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TapProbe probe (48000.0, [&] (VelmoraProcessor& p)
                        {
                            testutil::setPlain (p, Param::tunerMute, 0.0f); // on by default
                            c.setup (p);
                        });
        probe.play (48000, [&] (long long i) { return testutil::sine (300.0, 48000.0, i, c.amplitude); });

        const double tapDb = toneGainDb (probe.drain(), 300.0, probe.captureRate(), c.amplitude);
        EXPECT_NEAR (tapDb, c.tapDb + tapResponseDb (300.0, 48000.0), 0.01);

        // The setup did change what leaves the plug-in.
        const double outputDb = toneGainDb (probe.output, 300.0, 48000.0, c.amplitude);
        EXPECT_LE (outputDb, c.outputAtMostDb);
        if (c.outputAtMostDb > 0.0)
        {
            EXPECT_GT (outputDb, c.outputAtMostDb - 0.5);
        }
    }
}
} // namespace
