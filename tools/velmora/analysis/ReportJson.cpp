#include "ReportWriters.h"

#include "tuner/TunerDisplay.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace velmora::analysis
{
namespace
{
// Numbers rounded for reading; JSON has no infinity, so a level of nothing is null.
juce::var number (double value, int decimals)
{
    if (! std::isfinite (value))
        return {};
    const double scale = std::pow (10.0, decimals);
    const double rounded = std::round (value * scale) / scale;
    return rounded == 0.0 ? 0.0 : rounded; // never -0
}

juce::var optionalNumber (const std::optional<double>& value, int decimals)
{
    return value ? number (*value, decimals) : juce::var();
}

// The fewest decimals that read back as the same double (the values are rounded to a few
// already), independent of the C locale.
std::string numberText (double value)
{
    std::string text;
    for (int decimals = 0; decimals <= 12; ++decimals)
    {
        std::ostringstream s;
        s.imbue (std::locale::classic());
        s << std::fixed << std::setprecision (decimals) << value;
        text = s.str();

        std::istringstream back (text);
        back.imbue (std::locale::classic());
        double parsed = 0.0;
        back >> parsed;
        if (parsed == value)
            break;
    }
    return text;
}

// JSON in two-space indentation. The framework's writer prints every double with 17 digits,
// which makes a rounded level like -77.99 read -77.98999999999999.
void writeJson (std::ostringstream& out, const juce::var& v, int indent)
{
    const std::string pad ((size_t) indent + 2, ' '), closing ((size_t) indent, ' ');
    if (v.isVoid() || v.isUndefined())
        out << "null";
    else if (v.isBool())
        out << ((bool) v ? "true" : "false");
    else if (v.isInt() || v.isInt64())
        out << (juce::int64) v;
    else if (v.isDouble())
        out << (std::isfinite ((double) v) ? numberText ((double) v) : std::string ("null"));
    else if (v.isString())
        out << '"' << juce::JSON::escapeString (v.toString()).toStdString() << '"';
    else if (const auto* array = v.getArray())
    {
        if (array->isEmpty())
        {
            out << "[]";
            return;
        }
        out << "[\n";
        for (int i = 0; i < array->size(); ++i)
        {
            out << pad;
            writeJson (out, array->getReference (i), indent + 2);
            out << (i + 1 < array->size() ? ",\n" : "\n");
        }
        out << closing << ']';
    }
    else if (auto* object = v.getDynamicObject())
    {
        const auto& properties = object->getProperties();
        out << "{\n";
        for (int i = 0; i < properties.size(); ++i)
        {
            out << pad << '"' << juce::JSON::escapeString (properties.getName (i).toString()).toStdString() << "\": ";
            writeJson (out, properties.getValueAt (i), indent + 2);
            out << (i + 1 < properties.size() ? ",\n" : "\n");
        }
        out << closing << '}';
    }
    else
        out << "null";
}

juce::var dbfs (double linear) { return linear > 0.0 ? number (20.0 * std::log10 (linear), 2) : juce::var(); }

struct Object
{
    juce::DynamicObject::Ptr object { new juce::DynamicObject() };

    Object& set (const char* name, const juce::var& value)
    {
        object->setProperty (name, value);
        return *this;
    }
    operator juce::var() const { return juce::var (object.get()); }
};

juce::var levelJson (const LevelReport& level)
{
    juce::Array<juce::var> passages;
    for (const auto& p : level.passages)
        passages.add (Object()
                          .set ("startSeconds", number (p.startSeconds, 4))
                          .set ("endSeconds", number (p.endSeconds, 4))
                          .set ("runs", p.runs)
                          .set ("samples", (juce::int64) p.samples));

    return Object()
        .set ("samplePeakDbfs", dbfs (level.samplePeak))
        .set ("interSamplePeakDbfs", dbfs (level.interSamplePeak))
        .set ("clippedRuns", (juce::int64) level.clippedRuns)
        .set ("clippedSamples", (juce::int64) level.clippedSamples)
        .set ("clippedPassageCount", (juce::int64) level.passageCount)
        .set ("clippedPassages", passages);
}

juce::var noiseJson (const NoiseReport& noise)
{
    juce::var hum;
    if (noise.hum)
    {
        juce::Array<juce::var> harmonics;
        for (const auto& h : noise.hum->harmonics)
            harmonics.add (Object().set ("number", h.number).set ("hz", number (h.hz, 2)).set ("levelDbfs", number (h.levelDbfs, 2)));
        hum = Object()
                  .set ("mainsHz", number (noise.hum->mainsHz, 0))
                  .set ("fundamentalHz", number (noise.hum->fundamentalHz, 2))
                  .set ("levelDbfs", number (noise.hum->levelDbfs, 2))
                  .set ("secondsHeard", number (noise.hum->secondsHeard, 2))
                  .set ("harmonics", harmonics);
    }

    return Object()
        .set ("floorDbfs", optionalNumber (noise.floorDbfs, 2))
        .set ("floorPeakDbfs", optionalNumber (noise.floorPeakDbfs, 2))
        .set ("playingDbfs", optionalNumber (noise.playingDbfs, 2))
        .set ("playingPeakDbfs", optionalNumber (noise.playingPeakDbfs, 2))
        .set ("digitalSilenceSeconds", number (noise.silentSeconds, 2))
        .set ("hum", hum);
}

juce::var tuningJson (const TuningReport& t)
{
    juce::Array<juce::var> notes, groups;
    for (const auto& n : t.notes)
        notes.add (Object()
                       .set ("startSeconds", number (n.startSeconds, 3))
                       .set ("endSeconds", number (n.endSeconds, 3))
                       .set ("note", noteName (n.midiNote))
                       .set ("midiNote", n.midiNote)
                       .set ("cents", number (n.cents, 2))
                       .set ("readings", n.readings));
    for (const auto& g : t.groups)
        groups.add (Object()
                        .set ("note", noteName (g.midiNote))
                        .set ("midiNote", g.midiNote)
                        .set ("count", g.count)
                        .set ("medianCents", number (g.medianCents, 2))
                        .set ("driftCents", optionalNumber (g.driftCents, 2)));

    return Object()
        .set ("referenceHz", number (t.referenceHz, 2))
        .set ("inTuneCents", number (t.inTuneCents, 2))
        .set ("inTune", t.inTune)
        .set ("medianCents", optionalNumber (t.medianCents, 2))
        .set ("driftCents", optionalNumber (t.driftCents, 2))
        .set ("groups", groups)
        .set ("notes", notes);
}
} // namespace

juce::String formatReportJson (const TakeReport& r)
{
    juce::Array<juce::var> suggestions, notSuggested;
    for (const auto& s : r.suggestions)
        suggestions.add (Object()
                             .set ("id", juce::String (s.id))
                             .set ("value", juce::String (s.value))
                             .set ("argument", "--set " + juce::String (s.id) + "=" + juce::String (s.value))
                             .set ("reason", juce::String::fromUTF8 (s.reason.c_str())));
    for (const auto& why : r.notSuggested)
        notSuggested.add (juce::String::fromUTF8 (why.c_str()));

    const juce::var root = Object()
                               .set ("file", juce::String::fromUTF8 (r.fileName.c_str()))
                               .set ("format", juce::String (r.formatName))
                               .set ("sampleRate", number (r.sampleRate, 3))
                               .set ("channels", r.channels)
                               .set ("bitsPerSample", r.bitsPerSample)
                               .set ("frames", (juce::int64) r.frames)
                               .set ("durationSeconds", number (r.durationSeconds(), 4))
                               .set ("level", levelJson (r.level))
                               .set ("noise", noiseJson (r.noise))
                               .set ("suggestions", suggestions)
                               .set ("notSuggested", notSuggested)
                               .set ("tuning", tuningJson (r.tuning));
    std::ostringstream out;
    writeJson (out, root, 0);
    out << "\n";
    return juce::String::fromUTF8 (out.str().c_str());
}
} // namespace velmora::analysis
