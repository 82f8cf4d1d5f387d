#pragma once

#include "core/tuner/TunerDisplay.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What `velmora analyze` finds in a DI take: plain values, filled by the analysers and read by the
// text, JSON and plot writers. Levels are in dBFS: peaks against full scale, RMS levels as
// 20 log10 of the RMS value (a full-scale sine reads -3.0 dBFS RMS).
namespace velmora::analysis
{
// A stretch of the take with clipped runs no more than ClipDetector::mergeGapSeconds apart.
struct ClippedPassage
{
    double startSeconds = 0.0, endSeconds = 0.0;
    int runs = 0;
    std::int64_t samples = 0;
};

struct LevelReport
{
    double samplePeak = 0.0;      // linear, largest |sample| over all channels
    double interSamplePeak = 0.0; // linear, largest |value| of the 4x oversampled signal
    std::int64_t clippedRuns = 0;
    std::int64_t clippedSamples = 0;
    std::vector<ClippedPassage> passages; // the first maxStoredPassages of them
    std::int64_t passageCount = 0;        // all of them

    // Samples beyond full scale (only a floating-point file holds them): not clipped here, but
    // they clip when the take is converted to fixed point.
    std::int64_t overFullScaleSamples = 0;
    double overFullScalePeak = 0.0; // linear

    // Samples that are not numbers (NaN or infinity); the plug-in takes them as silence.
    std::int64_t nonFiniteSamples = 0;
    double firstNonFiniteSeconds = 0.0;
    int firstNonFiniteChannel = 0; // from 0
};

// What each channel holds and which carry the instrument.
struct ChannelReport
{
    std::vector<double> dcOffsets;  // the mean of each channel's samples
    std::vector<double> rmsDbfs;    // each channel's RMS without its offset (-inf: silent)
    std::vector<int> analysed;      // the channels the floor is measured on, from 0
    int tunedChannel = 0;           // the channel the hum and the tuning are read from
};

struct HumHarmonic
{
    int number = 1;        // 1 = the fundamental
    double hz = 0.0;
    double levelDbfs = 0.0; // RMS
};

struct HumReport
{
    double mainsHz = 50.0;       // 50 or 60
    double fundamentalHz = 50.0; // as measured
    double levelDbfs = 0.0;      // RMS of all its harmonics together
    double secondsHeard = 0.0;   // how much of the take showed the hum alone
    std::vector<HumHarmonic> harmonics; // those within 30 dB of the total level, by number
};

struct NoiseReport
{
    std::optional<double> floorDbfs;     // RMS of the quietest 10 % of the windows
    std::optional<double> floorPeakDbfs; // typical peak of those windows
    std::optional<double> playingDbfs;   // median RMS of the windows clearly above the floor
    std::optional<double> playingPeakDbfs;
    double silentSeconds = 0.0;          // windows of digital silence, left out of the floor
    std::optional<HumReport> hum;
};

// One note held long enough for several tuner readings in a row.
struct SustainedNote
{
    double startSeconds = 0.0, endSeconds = 0.0;
    int midiNote = 0;     // A4 = 69
    double cents = 0.0;   // median deviation of its readings from the equal-tempered note
    int readings = 0;
};

// Every sustained note of one name and octave.
struct NoteGroup
{
    int midiNote = 0;
    int count = 0;
    double medianCents = 0.0;
    std::optional<double> driftCents; // its trend over the take's playing; needs three notes
};

struct TuningReport
{
    double referenceHz = 440.0;
    double inTuneCents = tunerInTuneCents; // the tuner's own band
    std::vector<SustainedNote> notes;
    std::vector<NoteGroup> groups; // by note number, low to high
    int inTune = 0;                // notes within inTuneCents
    std::optional<double> medianCents;
    std::optional<double> driftCents; // the whole instrument, each note against its group's median
};

// A setting for `velmora process --set ID=VALUE`, with why.
struct Suggestion
{
    std::string id;
    std::string value; // as the process command takes it
    std::string reason;
};

struct TakeReport
{
    std::string fileName;
    std::string path; // the full path as given, byte for byte
    std::string formatName;
    double sampleRate = 0.0;
    int channels = 0;
    int bitsPerSample = 0;
    std::int64_t frames = 0;

    LevelReport level;
    ChannelReport channelUse;
    NoiseReport noise;
    TuningReport tuning;
    std::vector<Suggestion> suggestions;
    std::vector<std::string> notSuggested; // why a setting has no suggestion, one line each

    double durationSeconds() const { return sampleRate > 0.0 ? (double) frames / sampleRate : 0.0; }
};
} // namespace velmora::analysis
