/*
 * A take's report is turned into JSON text in two stages. The section helpers build a tree of
 * juce::var values with their numbers already rounded, and writeJson() walks that tree and prints
 * it, using the json functions for strings and doubles. The file name and path bypass the tree,
 * because they must be written from their original bytes. writeIdentity() therefore has to run
 * first: it opens the outer object, which its callers go on to fill and close.
 */
#include "ReportWriters.h"

#include "JsonText.h"
#include "core/presets/Utf8Validation.h"

#include "core/tuner/TunerDisplay.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace velmora::analysis
{
namespace
{
// Numbers rounded for reading; JSON has no infinity, so a level of nothing is null.
juce::var number (double value, int decimals)
{
    // The empty var is printed as null by writeJson().
    if (! std::isfinite (value))
        return {};
    // With two decimals -77.98765 becomes -7798.765, then -7799, then -77.99. A small negative
    // such as -0.001 rounds to -0.0, which the return below turns into plain zero.
    const double scale = std::pow (10.0, decimals);
    const double rounded = std::round (value * scale) / scale;
    return rounded == 0.0 ? 0.0 : rounded; // never -0
}

// A value that is absent and one that is not finite both end as null, so a reader of the JSON
// cannot tell them apart.
juce::var optionalNumber (const std::optional<double>& value, int decimals)
{
    return value ? number (*value, decimals) : juce::var();
}

// JSON in two-space indentation, or on one line. The framework's writer prints every double with
// 17 digits (a rounded level like -77.99 reads -77.98999999999999) and escapes some control
// characters in ways JSON does not allow.
struct JsonLayout
{
    bool oneLine = false;
    std::string newline (int indent) const { return oneLine ? std::string() : "\n" + std::string ((size_t) indent, ' '); }
    const char* colon() const { return oneLine ? ":" : ": "; }
};

std::string text (const juce::String& s) { return json::quoted (s.toStdString()); }

// Declared ahead because writeProperties() and writeJson() call each other for nested objects.
void writeJson (std::ostringstream& out, const juce::var& v, int indent, const JsonLayout& layout);

// Pass first as false when the object already has members in the output: even property 0 then gets
// a leading comma. indent is that of the object's own braces, and its keys are placed two spaces
// further in.
void writeProperties (std::ostringstream& out, const juce::NamedValueSet& properties, int indent, const JsonLayout& layout, bool first)
{
    for (int i = 0; i < properties.size(); ++i)
    {
        out << (first && i == 0 ? "" : ",") << layout.newline (indent + 2) << text (properties.getName (i).toString()) << layout.colon();
        writeJson (out, properties.getValueAt (i), indent + 2, layout);
    }
}

void writeJson (std::ostringstream& out, const juce::var& v, int indent, const JsonLayout& layout)
{
    // A void var is how the helpers mark a value with nothing to report. Printing null keeps the
    // key in the output, so the set of keys does not depend on the measurements.
    if (v.isVoid() || v.isUndefined())
        out << "null";
    else if (v.isBool())
        out << ((bool) v ? "true" : "false");
    else if (v.isInt() || v.isInt64())
        out << (juce::int64) v;
    else if (v.isDouble())
        out << json::number ((double) v);
    else if (v.isString())
        out << text (v.toString());
    else if (const auto* array = v.getArray())
    {
        // Without this an empty array would be split over two lines in the indented layout.
        if (array->isEmpty())
        {
            out << "[]";
            return;
        }
        out << "[";
        for (int i = 0; i < array->size(); ++i)
        {
            out << (i > 0 ? "," : "") << layout.newline (indent + 2);
            writeJson (out, array->getReference (i), indent + 2, layout);
        }
        out << layout.newline (indent) << ']';
    }
    else if (auto* object = v.getDynamicObject())
    {
        out << "{";
        writeProperties (out, object->getProperties(), indent, layout, true);
        out << layout.newline (indent) << '}';
    }
    else
        out << "null";
}

// The take's name and full path exactly as given: a path that is not valid UTF-8 also comes as
// its bytes in hexadecimal, so that a script can find the file.
void writeIdentity (std::ostringstream& out, const TakeReport& r, const JsonLayout& layout)
{
    // The brace opened here stays open for the caller. The fixed indent of 2 matches what
    // writeProperties() gives the top-level keys when called with indent 0.
    out << "{" << layout.newline (2) << "\"file\"" << layout.colon() << json::quoted (r.fileName) << "," << layout.newline (2)
        << "\"path\"" << layout.colon() << json::quoted (r.path);
    // Hexadecimal digits need no escaping, so plain quotes around them are enough.
    if (! isStrictUtf8 (r.path.data(), r.path.size()))
        out << "," << layout.newline (2) << "\"pathHex\"" << layout.colon() << "\"" << json::hexBytes (r.path) << "\"";
}

// Full scale, 1.0, gives 0 and 0.5 gives -6.02. Zero has no level in decibels and becomes null, as
// does NaN, which fails the comparison.
juce::var dbfs (double linear) { return linear > 0.0 ? number (20.0 * std::log10 (linear), 2) : juce::var(); }

// Builds an object in one chained expression. The order of the set() calls is the order of the
// keys in the output, and setting a name again replaces its value. The conversion to var shares
// the reference-counted object rather than copying it, so the result outlives the temporary it was
// built in.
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

    // The passage count has its own field because the detector limits how many passages it stores,
    // so the array's length need not equal it. The 64-bit counts are cast because std::int64_t can
    // be a different type from juce::int64, which would make the choice of var constructor
    // ambiguous. The position of the first non-finite sample has a meaning only when there is one,
    // hence the nulls; its channel is written counting from 1.
    return Object()
        .set ("samplePeakDbfs", dbfs (level.samplePeak))
        .set ("interSamplePeakDbfs", dbfs (level.interSamplePeak))
        .set ("clippedRuns", (juce::int64) level.clippedRuns)
        .set ("clippedSamples", (juce::int64) level.clippedSamples)
        .set ("clippedPassageCount", (juce::int64) level.passageCount)
        .set ("clippedPassages", passages)
        .set ("overFullScaleSamples", (juce::int64) level.overFullScaleSamples)
        .set ("overFullScalePeakDbfs", dbfs (level.overFullScalePeak))
        .set ("nonFiniteSamples", (juce::int64) level.nonFiniteSamples)
        .set ("firstNonFiniteSeconds", level.nonFiniteSamples > 0 ? number (level.firstNonFiniteSeconds, 4) : juce::var())
        .set ("firstNonFiniteChannel", level.nonFiniteSamples > 0 ? juce::var (level.firstNonFiniteChannel + 1) : juce::var());
}

juce::var noiseJson (const NoiseReport& noise)
{
    // Stays void when no hum was found, so the key appears with null instead of an object of
    // zeros.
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

    // These levels are already in decibels and go through optionalNumber(); dbfs() would take the
    // logarithm a second time.
    return Object()
        .set ("floorDbfs", optionalNumber (noise.floorDbfs, 2))
        .set ("floorPeakDbfs", optionalNumber (noise.floorPeakDbfs, 2))
        .set ("playingDbfs", optionalNumber (noise.playingDbfs, 2))
        .set ("playingPeakDbfs", optionalNumber (noise.playingPeakDbfs, 2))
        .set ("digitalSilenceSeconds", number (noise.silentSeconds, 2))
        .set ("hum", hum);
}

juce::var channelsJson (const ChannelReport& use)
{
    juce::Array<juce::var> channels;
    // rmsDbfs is read with the same index, so it must be at least as long as dcOffsets. The
    // analysed list holds indices from 0, while the JSON numbers channels from 1: index 0 is
    // looked up as 0 but written as channel 1.
    for (size_t c = 0; c < use.dcOffsets.size(); ++c)
        channels.add (Object()
                          .set ("channel", (int) c + 1)
                          .set ("dcOffset", number (use.dcOffsets[c], 6))
                          .set ("rmsDbfs", number (use.rmsDbfs[c], 2))
                          .set ("analysed", std::find (use.analysed.begin(), use.analysed.end(), (int) c) != use.analysed.end()));
    return Object().set ("tunedChannel", use.tunedChannel + 1).set ("channels", channels);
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
    // summariseTuning() leaves a group's drift unset when the group has fewer than three notes,
    // which comes out as null, not as a drift of zero.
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

std::string formatReportJson (const TakeReport& r, bool oneLine)
{
    // Reasons are converted with fromUTF8 because a juce::String built from a plain char pointer
    // expects ASCII only.
    juce::Array<juce::var> suggestions, notSuggested;
    for (const auto& s : r.suggestions)
        suggestions.add (Object()
                             .set ("id", juce::String (s.id))
                             .set ("value", juce::String (s.value))
                             .set ("argument", "--set " + juce::String (s.id) + "=" + juce::String (s.value))
                             .set ("reason", juce::String::fromUTF8 (s.reason.c_str())));
    for (const auto& why : r.notSuggested)
        notSuggested.add (juce::String::fromUTF8 (why.c_str()));

    // Held in a named variable because the writer below works on a reference to its properties,
    // which have to stay alive until the text is finished.
    const juce::var rest = Object()
                               .set ("format", juce::String (r.formatName))
                               .set ("sampleRate", number (r.sampleRate, 3))
                               .set ("channels", r.channels)
                               .set ("bitsPerSample", r.bitsPerSample)
                               .set ("frames", (juce::int64) r.frames)
                               .set ("durationSeconds", number (r.durationSeconds(), 4))
                               .set ("level", levelJson (r.level))
                               .set ("channelUse", channelsJson (r.channelUse))
                               .set ("noise", noiseJson (r.noise))
                               .set ("suggestions", suggestions)
                               .set ("notSuggested", notSuggested)
                               .set ("tuning", tuningJson (r.tuning));
    const JsonLayout layout { oneLine };
    std::ostringstream out;
    writeIdentity (out, r, layout);
    // Continues the object that writeIdentity() opened, so the first property needs its comma.
    writeProperties (out, rest.getDynamicObject()->getProperties(), 0, layout, false);
    // The newline ends the text in both layouts. In the one-line layout it is the only one, since
    // line breaks inside strings are escaped, so reports can be written one after another and read
    // back line by line.
    out << layout.newline (0) << "}\n";
    return out.str();
}

// Uses the compact layout whatever the caller chose for its reports. The line starts with the same
// file and path keys as a full report, so a script can match it to its take and recognise a
// failure by the error key.
std::string formatFailureJsonLine (const TakeReport& r, const std::string& error)
{
    const JsonLayout layout { true };
    std::ostringstream out;
    writeIdentity (out, r, layout);
    out << ",\"error\":" << json::quoted (error) << "}\n";
    return out.str();
}
} // namespace velmora::analysis
