/*
 * Draws the tuning part of a report as an image and writes it as a PNG. Seconds and cents are
 * turned into pixels by two small mappings that the band, the grid and the marks share, so these
 * stay aligned. The legend entries are built once per drawing and give both the marks and the
 * legend their colour and shape. Later drawing covers earlier drawing, so the background, band and
 * grid must come before the notes. For a file, the picture is finished in memory before the target
 * is opened, and the commit comes after the encoding has succeeded.
 */
#include "TuningPlot.h"

#include "FileReplacement.h"
#include "ReportWriters.h"

#include "core/compat/JuceCompat.h"
#include "editor/Palette.h"
#include "core/tuner/TunerDisplay.h"

#include <cmath>

namespace velmora::analysis
{
namespace
{
const juce::Colour grid { 0xFF24343B };

// The y range: the notes with some room, in steps of 5 cents, at least +-10 and at most +-50.
double centsRange (const TuningReport& t)
{
    // Starting from the in-tune limit makes the range allow for the shaded band even when the
    // notes lie closer to zero.
    double largest = t.inTuneCents;
    for (const auto& n : t.notes)
        largest = std::max (largest, std::abs (n.cents));
    // A largest deviation of 13.5 becomes 15.5 with its room and rounds up to 20; 7.2 gives 10. A
    // note 60 cents off still gets 50, and its mark then falls outside the plot.
    return std::clamp (5.0 * std::ceil ((largest + 2.0) / 5.0), 10.0, 50.0);
}

// A tick step of 1, 2 or 5 times a power of ten (seconds: also 15, 30 and whole minutes) giving
// about `wanted` ticks.
double tickStep (double span, int wanted, bool seconds)
{
    // The step is rounded up from this exact spacing, so there may be fewer ticks than wanted; the
    // max keeps a count of zero from dividing.
    const double raw = span / std::max (1, wanted);
    // Above 10 seconds the powers of ten give way to clock steps: 200 s with ten ticks wanted is
    // 20 s raw and takes 30. Past 3600 none fits and the code below takes over, so 4000 gives
    // 5000.
    if (seconds && raw > 10.0)
        for (double step : { 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0, 3600.0 })
            if (step >= raw)
                return step;
    // The largest power of ten not above the raw step, with a lower bound that keeps the logarithm
    // away from zero. For 0.25 it is 0.1, and the loop below then picks 0.5.
    const double power = std::pow (10.0, std::floor (std::log10 (std::max (raw, 1.0e-9))));
    for (double m : { 1.0, 2.0, 5.0, 10.0 })
        if (m * power >= raw)
            return m * power;
    return 10.0 * power;
}

// With whole-second steps, times from a minute on read as minutes and seconds, so 125 gives 2:05.
// Finer steps stay in seconds: a step of 0.5 needs one decimal and 0.05 needs two. The tiny amount
// taken off before rounding up keeps a step of 0.1 from getting a second decimal through rounding
// error.
std::string timeLabel (double seconds, double step)
{
    if (step >= 1.0 && seconds >= 60.0)
    {
        const auto whole = (long long) std::llround (seconds);
        return std::to_string (whole / 60) + ":" + (whole % 60 < 10 ? "0" : "") + std::to_string (whole % 60);
    }
    // As many decimals as the step needs, so that neighbouring ticks never read alike.
    const int decimals = step >= 1.0 ? 0 : (int) std::ceil (-std::log10 (step) - 1.0e-9);
    return juce::String (seconds, decimals).toStdString();
}

// The factors bring the shapes to a similar size: at radius 1 the areas are about 3.1 for the
// circle, 2.9 for square and diamond and 2.2 for the triangle. The outline in the background
// colour keeps overlapping marks apart.
void drawMark (juce::Graphics& g, const LegendEntry& entry, float x, float y, float radius)
{
    juce::Path path;
    switch (entry.shape)
    {
        case MarkShape::circle: path.addEllipse (x - radius, y - radius, 2 * radius, 2 * radius); break;
        case MarkShape::square: path.addRectangle (x - 0.85f * radius, y - 0.85f * radius, 1.7f * radius, 1.7f * radius); break;
        case MarkShape::diamond:
            path.addQuadrilateral (x, y - 1.2f * radius, x + 1.2f * radius, y, x, y + 1.2f * radius, x - 1.2f * radius, y);
            break;
        case MarkShape::triangle:
            path.addTriangle (x, y - 1.2f * radius, x + 1.1f * radius, y + 0.8f * radius, x - 1.1f * radius, y + 0.8f * radius);
            break;
    }
    g.setColour (entry.colour);
    g.fillPath (path);
    g.setColour (palette::background);
    g.strokePath (path, juce::PathStrokeType (1.2f));
}
} // namespace

// Colour and shape follow from a group's place in the list, not from its pitch, so the same note
// can look different in another take.
std::vector<LegendEntry> legendEntries (const TuningReport& tuning)
{
    // Opaque ARGB values. The list must stay as long as markColours, since missing entries would
    // be zero, which is fully transparent.
    static const juce::uint32 colours[markColours] = {
        0xFFE69F00, // orange
        0xFF56B4E9, // sky blue
        0xFF009E73, // bluish green
        0xFFF0E442, // yellow
        0xFF7F7FFF, // periwinkle, for the blue too dark on the background
        0xFFE5651A, // vermilion, lightened
        0xFFCC79A7, // reddish purple
        0xFFEEEEEE, // white
    };
    std::vector<LegendEntry> entries;
    for (const auto& group : tuning.groups)
    {
        // The place this entry will take, counted from 0. The ninth group has index 8 and becomes
        // an orange square; after 32 groups the pairs of colour and shape repeat.
        const auto index = (int) entries.size();
        LegendEntry e;
        e.midiNote = group.midiNote;
        e.label = noteName (group.midiNote) + "  " + juce::String (group.count) + (group.count == 1 ? " note, " : " notes, ")
                  + (group.medianCents >= 0.0 ? "+" : "") + juce::String (group.medianCents, 1) + " cents";
        e.colour = juce::Colour (colours[index % markColours]);
        e.shape = (MarkShape) ((index / markColours) % 4);
        entries.push_back (e);
    }
    return entries;
}

std::vector<std::pair<double, std::string>> timeTicks (double durationSeconds, int wanted)
{
    const double duration = durationSeconds > 1.0e-3 ? durationSeconds : 1.0;
    const double step = tickStep (duration, wanted, true);
    std::vector<std::pair<double, std::string>> ticks;
    // Multiplying instead of adding up the step keeps rounding errors from growing, and the small
    // margin keeps a tick that falls on the very end. A take of 95 s gets a step of 10 and ticks
    // from 0 to 90.
    for (int i = 0; i * step <= duration + 1.0e-9; ++i)
        ticks.emplace_back (i * step, timeLabel (i * step, step));
    return ticks;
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
    // The fixed margins hold the titles, labels and legend. At 1200 by 600 the plot is 872 by 456
    // pixels; a picture must be wider than 328 and higher than 144 for any plot to remain.
    const juce::Rectangle<float> plot (84.0f, 80.0f, (float) (width - 84 - legendWidth - 24), (float) (height - 80 - 64));
    g.setColour (palette::panel);
    g.fillRect (plot);

    // The same fallback as in timeTicks, so that an empty take has matching scale and ticks and
    // nothing divides by zero.
    const double duration = report.durationSeconds() > 1.0e-3 ? report.durationSeconds() : 1.0;
    const double range = centsRange (tuning);
    const auto xOf = [&] (double seconds) { return plot.getX() + (float) (seconds / duration) * plot.getWidth(); };
    // Pixel rows count downwards, hence the minus. In the default size with a range of 20, zero
    // lies at 308 and +10 cents at 194. Values beyond the range are not limited here.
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

    const auto ticks = timeTicks (duration);
    // The first tick is at 0, so the time of the second is the step.
    const double timeStep = ticks.size() > 1 ? ticks[1].first : duration;
    for (const auto& [t, label] : ticks)
    {
        const float x = xOf (t);
        g.setColour (grid);
        g.drawVerticalLine ((int) std::round (x), plot.getY(), plot.getBottom());
        g.setColour (palette::muted);
        g.drawText (label, (int) x - 40, (int) plot.getBottom() + 6, 80, 18, juce::Justification::centred);
    }

    // Axis titles.
    g.setColour (palette::text);
    g.setFont (compat::makeFont (15.0f));
    // Matches the labels: a take of 60 s has a step of 10, and its last tick already reads 1:00.
    g.drawText (timeStep >= 60.0 || duration >= 60.0 ? "time in the take (m:ss)" : "time in the take (s)", plot.toNearestInt().getX(),
                (int) plot.getBottom() + 30, (int) plot.getWidth(), 20, juce::Justification::centred);
    {
        juce::Graphics::ScopedSaveState state (g);
        // The text is laid out level around the point it is turned about, so its box is as wide as
        // the plot is high; after the quarter turn it runs upwards along the axis. The saved state
        // ends the rotation with this block.
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 22.0f, plot.getCentreY()));
        g.drawText ("cents from the note", juce::Rectangle<float> (22.0f - plot.getHeight() / 2.0f, plot.getCentreY() - 10.0f,
                                                                   plot.getHeight(), 20.0f),
                    juce::Justification::centred);
    }

    g.setColour (grid.brighter (0.3f));
    g.drawRect (plot, 1.0f);

    // The notes, clipped to the plot, each in its note's colour and shape.
    const auto legend = legendEntries (tuning);
    // Returns a reference into legend, which must stay unchanged while the marks are drawn. The
    // fallback needs at least one entry, so a report with notes must also have its groups filled
    // in.
    const auto entryFor = [&legend] (int midiNote) -> const LegendEntry&
    {
        for (const auto& e : legend)
            if (e.midiNote == midiNote)
                return e;
        return legend.front();
    };
    {
        juce::Graphics::ScopedSaveState state (g);
        // Keeps marks near or beyond the edge from painting over the labels and the legend.
        g.reduceClipRegion (plot.toNearestInt());
        for (const auto& n : tuning.notes)
        {
            const auto& entry = entryFor (n.midiNote);
            const float y = yOf (n.cents);
            // At least 2 pixels wide, so that short notes in long takes stay visible: half a
            // second in an hour would be about 0.1 pixel.
            const float x0 = xOf (n.startSeconds), x1 = std::max (xOf (n.endSeconds), x0 + 2.0f);
            g.setColour (entry.colour.withAlpha (0.55f));
            g.fillRoundedRectangle (x0, y - 2.0f, x1 - x0, 4.0f, 2.0f);
            drawMark (g, entry, 0.5f * (x0 + x1), y, 5.0f);
        }
    }

    if (tuning.notes.empty())
    {
        g.setColour (palette::muted);
        g.setFont (compat::makeFont (18.0f));
        g.drawText ("no sustained note found", plot.toNearestInt(), juce::Justification::centred);
    }

    // The legend: one line per note (name and octave) with its count and median.
    float y = plot.getY();
    const float lx = plot.getRight() + 24.0f;
    g.setColour (palette::text);
    g.setFont (compat::makeFont (15.0f, juce::Font::bold));
    g.drawText ("notes", (int) lx, (int) y, legendWidth, 20, juce::Justification::centredLeft);
    y += 26.0f;
    // Up to 12 entries get 24 pixels each; more share the height left after 70 pixels for the
    // heading and the two drift lines. At the default size 20 entries get 19.3 each, and the
    // spacing does not go below 12.
    const float lineHeight = legend.size() <= 12 ? 24.0f : std::max (12.0f, (plot.getHeight() - 70.0f) / (float) legend.size());
    for (const auto& entry : legend)
    {
        drawMark (g, entry, lx + 6.0f, y + 9.0f, 5.5f);
        g.setColour (palette::text);
        // The font shrinks with the line: at the closest spacing of 12 it is 10 high.
        g.setFont (compat::makeFont (std::min (14.0f, lineHeight - 2.0f)));
        g.drawText (entry.label, (int) lx + 20, (int) y, legendWidth - 20, 18, juce::Justification::centredLeft);
        y += lineHeight;
    }

    // Placed upwards from the lower edge of the plot, independent of the number of entries, and
    // left out when the drift is not known.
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

bool writeTuningPlot (const TakeReport& report, const juce::File& target, cli::ExistingFile existing, juce::String& error)
{
    const auto image = drawTuningPlot (report);

    cli::FileReplacement file;
    // A null stream means that opening failed; error is passed in, so the caller gets the reason
    // from there.
    auto* out = file.open (target, existing, error);
    if (out == nullptr)
        return false;
    juce::PNGImageFormat png;
    // Leaving here skips the commit, so a partly encoded picture does not take the target's place.
    // The stream's own failure text is preferred to the general one.
    if (! png.writeImageToStream (image, *out))
    {
        error = cli::cannotWrite (target, file.writeFailure().isNotEmpty() ? file.writeFailure() : juce::String ("writing failed"));
        return false;
    }
    // The last step can fail too, so its result is the result of the whole call.
    return file.commit (error);
}
} // namespace velmora::analysis
