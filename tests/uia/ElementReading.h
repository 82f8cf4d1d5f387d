// One element of the UI Automation tree as a screen reader meets it (its name, control type, value
// and toggle state), and the walk that reads the whole tree below a window.
#pragma once

#include "CallLog.h"
#include "ComRef.h"
#include "UiaInterfaces.h"

#include <optional>
#include <string>
#include <vector>

struct ElementReading
{
    ComRef<uia::IElement> element;
    int depth = 0;
    std::string name;
    int controlType = 0;
    std::string framework;              // "JUCE" for the plug-in's own elements
    std::optional<std::string> value;   // the value pattern's text
    std::optional<double> rangeValue;   // the range value pattern's number
    std::optional<double> rangeMinimum, rangeMaximum;
    std::optional<int> toggleState;     // uia::ToggleState
    bool invokable = false;
    bool fullyAnswered = true;          // false when a call for it failed: what is missing is unknown, not absent
};

ElementReading readElement (uia::IElement& element, int depth, CallLog& log);

// Every element under the root (the root first), depth first in the raw view; when the tree
// walker is unavailable, a flat FindAll over the descendants instead.
struct Tree
{
    std::vector<ElementReading> elements;
    bool complete = true; // false when a call that walks the tree failed: elements may be missing
};
Tree readTree (uia::IAutomation& automation, uia::IElement& root, CallLog& log);

std::string controlTypeName (int controlType);
std::string toUtf8 (const wchar_t* text);
std::wstring fromUtf8 (const std::string& text);
