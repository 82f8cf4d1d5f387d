#include "TuningPlot.h"

#include "FileReplacement.h"
#include "NoteTracker.h"
#include "ReportWriters.h"

#include "compat/JuceCompat.h"
#include "editor/Palette.h"
#include "tuner/TunerDisplay.h"

#include <cmath>
#include <map>

namespace velmora::analysis
{
namespace
{
const juce::Colour grid { 0xFF24343B };

// The y range: the notes with some room, in steps of 5 cents, at least +-10 and at most +-50.
double centsRange (const TuningReport& t)
{
    double largest = t.inTuneCents;
    for (const auto& n : t.notes)
        largest = std::max (largest, std::abs (n.cents));
    return std::clamp (5.0 * std::ceil ((largest + 2.0) / 5.0), 10.0, 50.0);
}

// A tick step of 1, 2 or 5 times a power of ten (seconds: also 15, 30 and whole minutes) giving
// about `wanted` ticks.
double tickStep (double span, int wanted, bool seconds)
{
    const double raw = span / std::max (1, wanted);
    if (seconds && raw > 10.0)
        for (double step : { 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0, 3600.0 })
            if (step >= raw)
                return step;
    const double power = std::pow (10.0, std::floor (std::log10 (std::max (raw, 1.0e-9))));
    for (double m : { 1.0, 2.0, 5.0, 10.0 })
        if (m * power >= raw)
            return m * power;
    return 10.0 * power;
}

std::string timeLabel (double seconds, double step)
{
    if (step >= 1.0 && seconds >= 60.0)
    {
        const auto whole = (long long) std::llround (seconds);
        return std::to_string (whole / 60) + ":" + (whole % 60 < 10 ? "0" : "") + std::to_string (whole % 60);
    }
    return juce::String (seconds, step < 1.0 ? 1 : 0).toStdString();
}

struct PitchClassSummary
{
    int count = 0;
    std::vector<double> cents;
    juce::StringArray names;
};
} // namespace

juce::Colour pitchClassColour (int pitchClass)
{
    // The open strings of guitar and bass (E, A, D, G, B) get the five most distinct colours.
    static const juce::uint32 colours[] = {
        0xFFFF9F43, // C
        0xFF48DBFB, // C#
        0xFF54A0FF, // D
        0xFFF368E0, // D#
        0xFFFF5E57, // E
        0xFFA3CB38, // F
        0xFF1DD1A1, // F#
        0xFF4CD964, // G
        0xFFBDC3C7, // G#
        0xFFFECA57, // A
        0xFFFDA7DF, // A#
        0xFFB978F5, // B
    };
    return juce::Colour (colours[((pitchClass % 12) + 12) % 12]);
}

juce::Image drawTuningPlot (const TakeReport& report, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    const auto& tuning = report.tuning;

    g.fillAll (palette::background);

    // Title and the line under it.
    g.setColour (palette::text);
    g.setFont (compat::makeFont (22.0f, juce::Font::bold));
    g.drawText ("Tuning through " + juce::String::fromUTF8 (report.fileName.c_str()), 24, 14, width - 48, 28,
                juce::Justification::centredLeft);
    g.setColour (palette::muted);
    g.setFont (compat::makeFont (15.0f));
    juce::String subtitle;
    subtitle << "A4 = " << juce::String (tuning.referenceHz, 1) << " Hz   |   one mark per sustained note   |   shaded: in tune (within "
             << juce::String (tuning.inTuneCents, 0) << " cents)";
    g.drawText (subtitle, 24, 42, width - 48, 20, juce::Justification::centredLeft);

    const int legendWidth = 220;
    const juce::Rectangle<float> plot (84.0f, 80.0f, (float) (width - 84 - legendWidth - 24), (float) (height - 80 - 64));
    g.setColour (palette::panel);
    g.fillRect (plot);

    const double duration = std::max (report.durationSeconds(), 1.0e-3);
    const double range = centsRange (tuning);
    const auto xOf = [&] (double seconds) { return plot.getX() + (float) (seconds / duration) * plot.getWidth(); };
    const auto yOf = [&] (double cents) { return plot.getCentreY() - (float) (cents / range) * 0.5f * plot.getHeight(); };

    // The in-tune band and the zero line.
    g.setColour (palette::accent.withAlpha (0.16f));
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (plot.getX(), yOf (tuning.inTuneCents), plot.getRight(), yOf (-tuning.inTuneCents)));

    // Grid, ticks and their labels.
    g.setFont (compat::makeFont (14.0f));
    const double centsStep = range <= 15.0 ? 2.5 : (range <= 30.0 ? 5.0 : 10.0);
    for (double c = -range; c <= range + 1.0e-9; c += centsStep)
    {
        const float y = yOf (c);
        g.setColour (std::abs (c) < 1.0e-9 ? palette::accent.withAlpha (0.7f) : grid);
        g.drawHorizontalLine ((int) std::round (y), plot.getX(), plot.getRight());
        g.setColour (palette::muted);
        const auto label = (c > 0.0 ? "+" : "") + juce::String (c, centsStep < 5.0 ? 1 : 0);
        g.drawText (label, (int) plot.getX() - 60, (int) y - 9, 52, 18, juce::Justification::centredRight);
    }

    const double timeStep = tickStep (duration, 10, true);
    for (double t = 0.0; t <= duration + 1.0e-9; t += timeStep)
    {
        const float x = xOf (t);
        g.setColour (grid);
        g.drawVerticalLine ((int) std::round (x), plot.getY(), plot.getBottom());
        g.setColour (palette::muted);
        g.drawText (timeLabel (t, timeStep), (int) x - 40, (int) plot.getBottom() + 6, 80, 18, juce::Justification::centred);
    }

    // Axis titles.
    g.setColour (palette::text);
    g.setFont (compat::makeFont (15.0f));
    g.drawText (timeStep >= 60.0 || duration >= 60.0 ? "time in the take (m:ss)" : "time in the take (s)", plot.toNearestInt().getX(),
                (int) plot.getBottom() + 30, (int) plot.getWidth(), 20, juce::Justification::centred);
    {
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 22.0f, plot.getCentreY()));
        g.drawText ("cents from the note", juce::Rectangle<float> (22.0f - plot.getHeight() / 2.0f, plot.getCentreY() - 10.0f,
                                                                   plot.getHeight(), 20.0f),
                    juce::Justification::centred);
    }

    g.setColour (grid.brighter (0.3f));
    g.drawRect (plot, 1.0f);

    // The notes, clipped to the plot.
    std::map<int, PitchClassSummary> classes;
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (plot.toNearestInt());
        for (const auto& n : tuning.notes)
        {
            const auto colour = pitchClassColour (n.midiNote % 12);
            const float y = yOf (n.cents);
            const float x0 = xOf (n.startSeconds), x1 = std::max (xOf (n.endSeconds), x0 + 2.0f);
            g.setColour (colour.withAlpha (0.55f));
            g.fillRoundedRectangle (x0, y - 2.0f, x1 - x0, 4.0f, 2.0f);

            const float xm = 0.5f * (x0 + x1);
            g.setColour (colour);
            g.fillEllipse (xm - 5.0f, y - 5.0f, 10.0f, 10.0f);
            g.setColour (palette::background);
            g.drawEllipse (xm - 5.0f, y - 5.0f, 10.0f, 10.0f, 1.2f);

            auto& summary = classes[n.midiNote % 12];
            ++summary.count;
            summary.cents.push_back (n.cents);
            summary.names.addIfNotAlreadyThere (noteName (n.midiNote));
        }
    }

    if (tuning.notes.empty())
    {
        g.setColour (palette::muted);
        g.setFont (compat::makeFont (18.0f));
        g.drawText ("no sustained note found", plot.toNearestInt(), juce::Justification::centred);
    }

    // The legend: one line per pitch class, with its notes, count and median.
    float y = plot.getY();
    const float lx = plot.getRight() + 24.0f;
    g.setColour (palette::text);
    g.setFont (compat::makeFont (15.0f, juce::Font::bold));
    g.drawText ("pitch class", (int) lx, (int) y, legendWidth, 20, juce::Justification::centredLeft);
    y += 28.0f;
    for (auto& [pitchClass, summary] : classes)
    {
        g.setColour (pitchClassColour (pitchClass));
        g.fillEllipse (lx, y + 3.0f, 12.0f, 12.0f);
        g.setColour (palette::text);
        g.setFont (compat::makeFont (15.0f, juce::Font::bold));
        g.drawText (pitchClassName (pitchClass), (int) lx + 20, (int) y, 34, 18, juce::Justification::centredLeft);
        g.setColour (palette::muted);
        g.setFont (compat::makeFont (13.0f));
        const double med = median (summary.cents);
        g.drawText (juce::String (summary.count) + (summary.count == 1 ? " note, " : " notes, ") + (med >= 0.0 ? "+" : "")
                        + juce::String (med, 1) + " cents",
                    (int) lx + 52, (int) y, legendWidth - 52, 18, juce::Justification::centredLeft);
        g.drawText (summary.names.joinIntoString (" "), (int) lx + 20, (int) y + 18, legendWidth - 20, 16,
                    juce::Justification::centredLeft);
        y += 42.0f;
    }

    if (tuning.driftCents)
    {
        g.setColour (palette::muted);
        g.setFont (compat::makeFont (13.0f));
        g.drawText ("whole instrument:", (int) lx, (int) plot.getBottom() - 36, legendWidth, 18, juce::Justification::centredLeft);
        g.drawText (juce::String (*tuning.driftCents >= 0.0 ? "+" : "") + juce::String (*tuning.driftCents, 1) + " cents over the take",
                    (int) lx, (int) plot.getBottom() - 18, legendWidth, 18, juce::Justification::centredLeft);
    }
    return image;
}

bool writeTuningPlot (const TakeReport& report, const juce::File& target, juce::String& error)
{
    const auto image = drawTuningPlot (report);

    cli::FileReplacement file;
    auto* out = file.open (target, error);
    if (out == nullptr)
        return false;
    juce::PNGImageFormat png;
    if (! png.writeImageToStream (image, *out))
    {
        error = "cannot write " + target.getFullPathName() + ": writing failed";
        return false;
    }
    return file.commit (error);
}
} // namespace velmora::analysis
