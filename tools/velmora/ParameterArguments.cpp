/*
 * Translates between the text of a command line and the plug-in's parameters, in both directions.
 * parseAssignment looks the ID up in the parameter definitions and reads the value by the
 * parameter's kind, giving an assignment that apply later sets on a processor. parseReference
 * sends its text through the same path, and describeParameters prints the same table for people.
 * Parsing changes no processor, so a command can check its arguments before it has one.
 */
#include "ParameterArguments.h"

#include "OfflinePlugin.h"
#include "core/parameters/ParameterRanges.h"

#include <cmath>
#include <cstdlib>

namespace velmora::cli
{
namespace
{
// A complete decimal number, nothing else (no units, no trailing text).
std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;

    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    const double value = std::strtod (utf8.c_str(), &end);
    // strtod stops at the first character it cannot use, so the end must be the end of the text:
    // "3 dB" stops after the 3 and is refused. A number too large for a double, such as 1e999,
    // comes back as infinity and is refused as well.
    if (end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

juce::String rangeText (const juce::NormalisableRange<float>& r)
{
    return juce::String (r.start) + " to " + juce::String (r.end);
}

// Keeps the table's order, so a position in this list is the index that parseAssignment accepts
// and describeParameters prints.
juce::StringArray choicesOf (const ParameterDefinition& d)
{
    juce::StringArray choices;
    for (int i = 0; i < d.numChoices; ++i)
        choices.add (d.choices[(size_t) i]);
    return choices;
}
} // namespace

std::optional<ParameterAssignment> parseAssignment (const juce::String& text, juce::String& error)
{
    const int equals = text.indexOfChar ('=');
    // Covers both a missing '=' (-1) and an empty ID (0). Only the first '=' splits, so later ones
    // stay in the value.
    if (equals <= 0)
    {
        error = "expected ID=VALUE, got \"" + text + "\"";
        return std::nullopt;
    }

    const auto id = text.substring (0, equals).trim();
    const auto valueText = text.substring (equals + 1).trim();
    const auto* definition = findParameter (id);
    if (definition == nullptr)
    {
        error = "unknown parameter \"" + id + "\" (see: velmora params)";
        return std::nullopt;
    }
    if (definition->kind == ParameterKind::choice)
    {
        const auto choices = choicesOf (*definition);
        // Text is tried before the index, so a choice whose own text is a number is matched by
        // that text.
        for (int i = 0; i < choices.size(); ++i)
            if (choices[i].equalsIgnoreCase (valueText))
                return ParameterAssignment { id, (float) i, definition->param };

        const auto number = parseNumber (valueText);
        // With three choices, "2" and "2.0" give index 2, while "1.5", "-1" and "3" fall through
        // to the error.
        if (number && *number == std::floor (*number) && *number >= 0 && *number < choices.size())
            return ParameterAssignment { id, (float) *number, definition->param };

        error = id + ": \"" + valueText + "\" is not a choice (" + choices.joinIntoString (", ")
                + ", or an index 0 to " + juce::String (choices.size() - 1) + ")";
        return std::nullopt;
    }

    if (definition->kind == ParameterKind::toggle)
    {
        const auto v = valueText.toLowerCase();
        if (v == "on" || v == "true" || v == "1")
            return ParameterAssignment { id, 1.0f, definition->param };
        if (v == "off" || v == "false" || v == "0")
            return ParameterAssignment { id, 0.0f, definition->param };

        error = id + ": \"" + valueText + "\" is not a switch value (on, off, 1 or 0)";
        return std::nullopt;
    }

    const auto number = parseNumber (valueText);
    if (! number)
    {
        error = id + ": \"" + valueText + "\" is not a number";
        return std::nullopt;
    }

    const auto range = rangeOf (definition->param);
    // Both ends are allowed. A value outside is refused, not clamped, so a typing mistake does not
    // quietly become the nearest limit.
    if (*number < range.start || *number > range.end)
    {
        error = id + ": " + valueText + " is out of range (" + rangeText (range) + ")";
        return std::nullopt;
    }

    return ParameterAssignment { id, (float) *number, definition->param };
}

std::optional<double> parseReference (const juce::String& text, juce::String& error)
{
    // Borrowing the parameter's own ID keeps the range check and its message the same as for
    // --set: "440" is parsed as "reference=440".
    const auto assignment = parseAssignment ("reference=" + text, error);
    if (! assignment)
        return std::nullopt;
    return heldValueOf (Param::reference, assignment->plainValue); // as the plug-in would hold it
}

void apply (OfflinePlugin& processor, const ParameterAssignment& assignment)
{
    processor.setParameterFromUi (assignment.param, assignment.plainValue);
}

juce::String describeParameters()
{
    // The first three columns are padded to fixed widths. The default comes last and unpadded
    // because a choice parameter also lists all its choices there.
    juce::String text;
    text << juce::String ("ID").paddedRight (' ', 11) << juce::String ("Name").paddedRight (' ', 26)
         << juce::String ("Range").paddedRight (' ', 26) << "Default\n";

    for (const auto& d : parameterDefinitions)
    {
        const auto range = rangeOf (d.param);
        // As the host parameter shows its default: the normalised default in plain units, unsnapped.
        const float def = range.convertFrom0to1 (normalisedOf (d.param, d.defaultValue));
        juce::String rangeColumn, defaultColumn;

        if (d.kind == ParameterKind::choice)
        {
            const auto choices = choicesOf (d);
            rangeColumn = "choice";
            defaultColumn = juce::String ((int) def) + " (" + choices[(int) def] + ")";
            defaultColumn << "   choices: ";
            for (int i = 0; i < choices.size(); ++i)
                defaultColumn << (i > 0 ? ", " : "") << i << " = " << choices[i];
        }
        else if (d.kind == ParameterKind::toggle)
        {
            rangeColumn = "switch (on/off)";
            defaultColumn = def > 0.5f ? "on" : "off";
        }
        else
        {
            const juce::String unit (d.unit);
            rangeColumn = rangeText (range) + (unit.isEmpty() ? "" : " " + unit);
            // A range with no step (interval 0) is listed as logarithmic; a new linear range
            // without a step would be labelled "log" too.
            if (range.interval > 0.0f)
                rangeColumn << ", step " << juce::String (range.interval);
            else
                rangeColumn << ", log";
            defaultColumn = juce::String (def) + (unit.isEmpty() ? "" : " " + unit);
        }

        text << juce::String (d.id).paddedRight (' ', 11) << juce::String (d.name).paddedRight (' ', 26)
             << rangeColumn.paddedRight (' ', 26) << defaultColumn << "\n";
    }
    return text;
}
} // namespace velmora::cli
