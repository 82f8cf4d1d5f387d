/*
 * Reads a window's UI Automation tree into plain records through COM calls whose results go to the
 * log. The tree walker is tried first and recurses depth first; if it fails or finds nothing below
 * the root, its result is dropped and a flat search over the descendants is made instead. Both
 * ways build their records with the same reader, which asks whether a pattern is there before
 * using it and compares the log's failure count before and after, to tell unknown from absent.
 */
#include "ElementReading.h"

namespace
{
constexpr int maximumDepth = 24;
constexpr size_t maximumElements = 2000; // a tree that loops on itself stops here

// Takes over the BSTR: it is freed here and must not be used afterwards. Null gives an empty
// string, and SysFreeString accepts null.
std::string takeBstr (BSTR text)
{
    auto result = text != nullptr ? toUtf8 (text) : std::string();
    SysFreeString (text);
    return result;
}

// Nothing comes back both when the call fails and when the value is not a string; only the log
// tells the two apart. A null BSTR counts as an empty string, as is usual in COM.
std::optional<std::string> stringProperty (uia::IElement& element, PROPERTYID property, const char* call, CallLog& log)
{
    VARIANT v;
    VariantInit (&v);
    if (! log.record (call, element.GetCurrentPropertyValue (property, &v)))
        return std::nullopt;
    std::optional<std::string> text;
    if (v.vt == VT_BSTR)
        text = v.bstrVal != nullptr ? toUtf8 (v.bstrVal) : std::string();
    VariantClear (&v);
    return text;
}

// A pattern object, or nothing when the element does not have the pattern. A failing call is
// logged; a pattern the element lacks is not a failure.
template <typename Pattern>
ComRef<Pattern> pattern (uia::IElement& element, PATTERNID id, const IID& iid, const char* call, CallLog& log)
{
    ComRef<Pattern> object;
    if (log.record (std::string ("IUIAutomationElement::GetCurrentPatternAs(") + call + ")",
                    element.GetCurrentPatternAs (id, iid, object.putVoid())))
        return object;

    // Some implementations answer only the plain form.
    ComRef<IUnknown> unknown;
    // Success with a null object means the pattern is not there, so the pointer is tested before
    // QueryInterface. That call's own result is not logged: when it fails the caller gets an empty
    // reference.
    if (log.record (std::string ("IUIAutomationElement::GetCurrentPattern(") + call + ")",
                    element.GetCurrentPattern (id, unknown.put()))
        && unknown)
        unknown->QueryInterface (iid, object.putVoid());
    return object;
}

// A failed call reads as false, just like a missing pattern; only the log's count shows the
// difference.
bool patternAvailable (uia::IElement& element, PROPERTYID property, const char* call, CallLog& log)
{
    VARIANT v;
    VariantInit (&v);
    const bool available = log.record (call, element.GetCurrentPropertyValue (property, &v)) && v.vt == VT_BOOL
                           && v.boolVal != VARIANT_FALSE;
    VariantClear (&v);
    return available;
}

// Records the element before its children, so an entry's parent is the nearest earlier one with a
// depth one less.
void walk (uia::ITreeWalker& walker, uia::IElement& element, int depth, Tree& tree, CallLog& log)
{
    auto& readings = tree.elements;
    readings.push_back (readElement (element, depth, log));
    // An element at depth 24 is still recorded, but its children are not asked for.
    if (depth >= maximumDepth)
        return;

    ComRef<uia::IElement> child;
    if (! log.record ("IUIAutomationTreeWalker::GetFirstChildElement", walker.GetFirstChildElement (&element, child.put())))
    {
        tree.complete = false;
        return;
    }
    // The list is shared by all levels and its size is tested before each descent, which adds its
    // own entry first, so the recursion as a whole stops at 2000 entries.
    while (child && readings.size() < maximumElements)
    {
        walk (walker, *child.get(), depth + 1, tree, log);
        // The current child must stay referenced while its sibling is asked for; the assignment
        // below then releases it.
        ComRef<uia::IElement> next;
        if (! log.record ("IUIAutomationTreeWalker::GetNextSiblingElement", walker.GetNextSiblingElement (child.get(), next.put())))
        {
            // Only the remaining siblings at this level are lost: the levels above carry on with
            // theirs.
            tree.complete = false;
            return;
        }
        child = next;
    }
}
} // namespace

std::string toUtf8 (const wchar_t* text)
{
    // With -1 the size counts the terminator: "é" is one wide character but two bytes, so size is
    // 3 and the string 2 long. A size of 1 is empty text and 0 a failed conversion; both give an
    // empty string.
    const int size = WideCharToMultiByte (CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string result ((size_t) size - 1, '\0');
    // Writes size bytes, the last of them the terminator, which lands on the string's own closing
    // null.
    WideCharToMultiByte (CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    return result;
}

std::wstring fromUtf8 (const std::string& text)
{
    // Counted in wide characters, terminator included: the two bytes of "é" give 2, so a string of
    // length 1.
    const int size = MultiByteToWideChar (CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (size <= 1)
        return {};
    std::wstring result ((size_t) size - 1, L'\0');
    MultiByteToWideChar (CP_UTF8, 0, text.c_str(), -1, result.data(), size);
    return result;
}

std::string controlTypeName (int controlType)
{
    using namespace uia::controlType;
    switch (controlType)
    {
        case button: return "Button";
        case checkBox: return "CheckBox";
        case comboBox: return "ComboBox";
        case edit: return "Edit";
        case radioButton: return "RadioButton";
        case slider: return "Slider";
        case text: return "Text";
        case custom: return "Custom";
        case group: return "Group";
        case window: return "Window";
        case pane: return "Pane";
        case titleBar: return "TitleBar";
        default: return controlType == 0 ? "?" : std::to_string (controlType);
    }
}

ElementReading readElement (uia::IElement& element, int depth, CallLog& log)
{
    // The log is shared by the whole run, so only the change in its count belongs to this element.
    const int failuresBefore = log.failures();
    ElementReading r;
    // The caller keeps its own reference. This extra one belongs to the reading, whose ComRef
    // releases it, so the reading can outlive the walk.
    element.AddRef();
    *r.element.put() = &element;
    r.depth = depth;

    BSTR name = nullptr;
    if (log.record ("IUIAutomationElement::get_CurrentName", element.get_CurrentName (&name)))
        r.name = takeBstr (name);
    CONTROLTYPEID type = 0;
    if (log.record ("IUIAutomationElement::get_CurrentControlType", element.get_CurrentControlType (&type)))
        r.controlType = type;
    r.framework = stringProperty (element, UIA_FrameworkIdPropertyId, "GetCurrentPropertyValue(FrameworkId)", log).value_or ("");

    // The patterns are asked for only where the element says it has them, so that a failing
    // call means UI Automation could not answer, not that the element has nothing to give.
    if (patternAvailable (element, UIA_IsValuePatternAvailablePropertyId, "GetCurrentPropertyValue(IsValuePatternAvailable)", log))
    {
        if (auto value = pattern<uia::IValuePattern> (element, UIA_ValuePatternId, uia::iidValuePattern, "Value", log))
        {
            BSTR text = nullptr;
            if (log.record ("IUIAutomationValuePattern::get_CurrentValue", value->get_CurrentValue (&text)))
                r.value = takeBstr (text);
        }
        // The same text as a property, which a reader may ask for instead.
        if (! r.value)
            r.value = stringProperty (element, UIA_ValueValuePropertyId, "GetCurrentPropertyValue(ValueValue)", log);
    }

    // The three numbers are asked for separately, so a failing call leaves only its own field
    // empty.
    if (patternAvailable (element, UIA_IsRangeValuePatternAvailablePropertyId, "GetCurrentPropertyValue(IsRangeValuePatternAvailable)", log))
        if (auto range = pattern<uia::IRangeValuePattern> (element, UIA_RangeValuePatternId, uia::iidRangeValuePattern, "RangeValue", log))
        {
            double v = 0, lo = 0, hi = 0;
            if (log.record ("IUIAutomationRangeValuePattern::get_CurrentValue", range->get_CurrentValue (&v)))
                r.rangeValue = v;
            if (log.record ("IUIAutomationRangeValuePattern::get_CurrentMinimum", range->get_CurrentMinimum (&lo)))
                r.rangeMinimum = lo;
            if (log.record ("IUIAutomationRangeValuePattern::get_CurrentMaximum", range->get_CurrentMaximum (&hi)))
                r.rangeMaximum = hi;
        }

    if (patternAvailable (element, UIA_IsTogglePatternAvailablePropertyId, "GetCurrentPropertyValue(IsTogglePatternAvailable)", log))
    {
        if (auto toggle = pattern<uia::ITogglePattern> (element, UIA_TogglePatternId, uia::iidTogglePattern, "Toggle", log))
        {
            uia::ToggleState state = uia::toggleIndeterminate;
            if (log.record ("IUIAutomationTogglePattern::get_CurrentToggleState", toggle->get_CurrentToggleState (&state)))
                r.toggleState = state;
        }
        // Reached when the pattern object or its state could not be had. The property is taken
        // only as VT_I4; another type leaves the state empty.
        if (! r.toggleState)
        {
            VARIANT v;
            VariantInit (&v);
            if (log.record ("GetCurrentPropertyValue(ToggleToggleState)", element.GetCurrentPropertyValue (UIA_ToggleToggleStatePropertyId, &v))
                && v.vt == VT_I4)
                r.toggleState = v.lVal;
            VariantClear (&v);
        }
    }

    r.invokable = patternAvailable (element, UIA_IsInvokePatternAvailablePropertyId, "GetCurrentPropertyValue(IsInvokePatternAvailable)", log);
    // One failed call makes this false, even where a second way then supplied the value.
    r.fullyAnswered = log.failures() == failuresBefore;
    return r;
}

Tree readTree (uia::IAutomation& automation, uia::IElement& root, CallLog& log)
{
    Tree tree;
    ComRef<uia::ITreeWalker> walker;
    if (log.record ("IUIAutomation::get_RawViewWalker", automation.get_RawViewWalker (walker.put())) && walker)
    {
        walk (*walker.get(), root, 0, tree, log);
        // A lone root goes on to the flat search too, since a walker that sees no children looks
        // the same as a window that has none.
        if (tree.elements.size() > 1 && tree.complete)
            return tree;
    }

    // The same elements without their nesting.
    tree = Tree {};
    // FindAll's descendants do not include the root, so it is read again as the first entry.
    tree.elements.push_back (readElement (root, 0, log));
    // False until the array's length is known, so each early return below hands back the root
    // alone, marked incomplete.
    tree.complete = false;
    ComRef<uia::ICondition> all;
    ComRef<uia::IElementArray> found;
    if (! log.record ("IUIAutomation::CreateTrueCondition", automation.CreateTrueCondition (all.put())) || ! all)
        return tree;
    if (! log.record ("IUIAutomationElement::FindAll(Descendants)", root.FindAll (uia::scopeDescendants, all.get(), found.put())) || ! found)
        return tree;
    int length = 0;
    if (! log.record ("IUIAutomationElementArray::get_Length", found->get_Length (&length)))
        return tree;
    tree.complete = true;
    // An array of 3 gives up to 4 entries: the root at depth 0 and the others at depth 1. One that
    // cannot be fetched is skipped and marks the tree incomplete.
    for (int i = 0; i < length && tree.elements.size() < maximumElements; ++i)
    {
        ComRef<uia::IElement> element;
        if (log.record ("IUIAutomationElementArray::GetElement", found->GetElement (i, element.put())) && element)
            tree.elements.push_back (readElement (*element.get(), 1, log));
        else
            tree.complete = false;
    }
    return tree;
}
