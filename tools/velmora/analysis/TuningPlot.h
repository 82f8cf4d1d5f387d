#pragma once

#include "FileReplacement.h"

#include "TakeReport.h"

#include <juce_graphics/juce_graphics.h>

// The tuning through a take as a picture: cents against time, one mark per sustained note (a bar
// over its duration with a marker at its middle), each note of the take (name and octave) with
// its own colour and marker shape, the in-tune band shaded and a legend entry per note. Drawn with
// the framework's software renderer, no display needed.
namespace velmora::analysis
{
constexpr int plotWidth = 1200, plotHeight = 600;

juce::Image drawTuningPlot (const TakeReport& report, int width = plotWidth, int height = plotHeight);

// The marks' colours: the Okabe-Ito set, told apart also with the common colour blindnesses,
// lightened where the dark background needs it. Past the eighth note the shapes change.
constexpr int markColours = 8;
enum class MarkShape { circle, square, diamond, triangle };

struct LegendEntry
{
    int midiNote = 0;
    juce::String label; // "E2  4 notes, -7.2 cents"
    juce::Colour colour;
    MarkShape shape = MarkShape::circle;
};

// One entry per note of the take (name and octave), low to high.
std::vector<LegendEntry> legendEntries (const TuningReport& tuning);

// The time axis: tick positions in seconds with their labels, about `wanted` of them over the
// take (an empty take is drawn as one second).
std::vector<std::pair<double, std::string>> timeTicks (double durationSeconds, int wanted = 10);

// Writes the plot as a PNG through a temporary file beside the target, which only a complete file
// replaces (an existing one only when existing says so). Returns false with error set when the
// file cannot be written.
bool writeTuningPlot (const TakeReport& report, const juce::File& target, cli::ExistingFile existing, juce::String& error);
} // namespace velmora::analysis
