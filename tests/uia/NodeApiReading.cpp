/*
 * Reads a window's tree through functions looked up in uiautomationcore.dll at run time, filling
 * the same records as the COM reading. The window's node is fetched first and the tree below it
 * walked depth first, and whoever asked for a node releases it once done. Calls that may hang are
 * announced to the log before they are made, so that a run stopped midway can name the one it was
 * stuck in. A failed navigation marks the whole tree incomplete, a failed property only its own
 * element.
 */
#include "NodeApiReading.h"

#include <type_traits>

namespace
{
// The node API's types, as uiautomationcoreapi.h declares them (mingw-w64's leaves most out).
using Node = void*;
// These numbers go to the DLL as they stand, so they cannot be renumbered.
enum NavigateDirection
{
    navigateNextSibling = 1,
    navigateFirstChild = 3
};
struct Condition
{
    int type; // ConditionType_True = 0
};
// The DLL reads this through a pointer, so the order and types of the fields must stay as they
// are.
struct CacheRequest
{
    Condition* viewCondition;
    int scope;
    PROPERTYID* properties;
    int propertyCount;
    PATTERNID* patterns;
    int patternCount;
    int elementMode; // AutomationElementMode_Full = 1
};

struct NodeFunctions
{
    HRESULT (WINAPI* fromHandle) (HWND, Node*) = nullptr;
    HRESULT (WINAPI* navigate) (Node, NavigateDirection, Condition*, CacheRequest*, SAFEARRAY**, BSTR*) = nullptr;
    HRESULT (WINAPI* getPropertyValue) (Node, PROPERTYID, VARIANT*) = nullptr;
    HRESULT (WINAPI* nodeFromVariant) (VARIANT*, Node*) = nullptr;
    BOOL (WINAPI* release) (Node) = nullptr;

    bool load()
    {
        // The library stays loaded, since the pointers taken from it are called long after this
        // returns.
        HMODULE library = LoadLibraryW (L"uiautomationcore.dll");
        if (library == nullptr)
            return false;
        // Casts each export to the type of the pointer it fills, so nothing but the declarations
        // above describes the calls. A missing export gives null, which the final test turns into
        // false.
        const auto get = [library] (auto& function, const char* name)
        { function = reinterpret_cast<std::remove_reference_t<decltype (function)>> (reinterpret_cast<void*> (GetProcAddress (library, name))); };
        get (fromHandle, "UiaNodeFromHandle");
        get (navigate, "UiaNavigate");
        get (getPropertyValue, "UiaGetPropertyValue");
        get (nodeFromVariant, "UiaHUiaNodeFromVariant");
        get (release, "UiaNodeRelease");
        return fromHandle && navigate && getPropertyValue && nodeFromVariant && release;
    }
};

constexpr int maximumDepth = 24;
constexpr size_t maximumElements = 2000;

class NodeReader
{
public:
    NodeReader (NodeFunctions& f, CallLog& l) : functions (f), log (l) {}

    // Leaves node for the caller to release: this method does so for children,
    // readTreeThroughNodes for the root.
    void walk (Node node, int depth, Tree& tree)
    {
        tree.elements.push_back (read (node, depth));
        if (depth >= maximumDepth)
            return;
        Node child = nullptr;
        if (! step (node, navigateFirstChild, child, tree))
            return;
        while (child != nullptr && tree.elements.size() < maximumElements)
        {
            walk (child, depth + 1, tree);
            Node next = nullptr;
            // The sibling is asked for from child, so child can be released only afterwards. A
            // failed step leaves next null, so returning then leaves no node unreleased.
            const bool stepped = step (child, navigateNextSibling, next, tree);
            functions.release (child);
            child = next;
            if (! stepped)
                return;
        }
        // Still set only when the element limit ended the loop: this node was fetched but not
        // walked.
        if (child != nullptr)
            functions.release (child);
    }

private:
    NodeFunctions& functions;
    CallLog& log;

    // The next node that way, or nullptr at the end; false when the call failed.
    bool step (Node from, NavigateDirection direction, Node& to, Tree& tree)
    {
        to = nullptr;
        Condition all { 0 };
        // Asks for the element itself with no properties or patterns, because read() fetches each
        // property by a call of its own.
        CacheRequest request { &all, uia::scopeElement, nullptr, 0, nullptr, 0, 1 };
        SAFEARRAY* data = nullptr;
        BSTR structure = nullptr;
        const char* call = direction == navigateFirstChild ? "UiaNavigate(FirstChild)" : "UiaNavigate(NextSibling)";
        log.starting (call);
        const bool ok = log.record (call, functions.navigate (from, direction, &all, &request, &data, &structure));
        // Success without data means there is no node that way: the output stays null, which ends
        // the loop in walk().
        if (ok && data != nullptr)
        {
            // One element asked for, so one row whose first column is its node.
            LONG index[2] { 0, 0 };
            VARIANT v;
            VariantInit (&v);
            if (log.record ("SafeArrayGetElement(UiaNavigate's data)", SafeArrayGetElement (data, index, &v)))
                log.record ("UiaHUiaNodeFromVariant", functions.nodeFromVariant (&v, &to));
            VariantClear (&v);
        }
        if (data != nullptr)
            SafeArrayDestroy (data);
        // The structure string is not read, but it is handed over to this code and so has to be
        // freed.
        SysFreeString (structure);
        if (! ok)
            tree.complete = false;
        return ok;
    }

    // The property's value, or VT_EMPTY when the call failed (logged) or the element has none.
    VARIANT property (Node node, PROPERTYID id, const char* name, bool& failed)
    {
        VARIANT v;
        VariantInit (&v);
        // The log keeps only the pointer, so it gets a literal, not the temporary string built for
        // the record below.
        log.starting ("UiaGetPropertyValue");
        if (! log.record (std::string ("UiaGetPropertyValue(") + name + ")", functions.getPropertyValue (node, id, &v)))
        {
            failed = true;
            // Back to VT_EMPTY whatever the failed call wrote, so the type tests in read() find no
            // value.
            VariantInit (&v);
        }
        else if (v.vt == VT_UNKNOWN) // UI Automation's "not supported" value
        {
            // Clearing releases the object and leaves VT_EMPTY, the same as for a property without
            // a value.
            VariantClear (&v);
        }
        // The caller owns the value and must clear it, as the lambdas in read() do.
        return v;
    }

    ElementReading read (Node node, int depth)
    {
        ElementReading r;
        r.depth = depth;
        // Shared by the lambdas below and only ever set to true, so a later success cannot hide an
        // earlier failure.
        bool failed = false;
        const auto text = [&] (PROPERTYID id, const char* name) -> std::optional<std::string>
        {
            VARIANT v = property (node, id, name, failed);
            std::optional<std::string> result;
            if (v.vt == VT_BSTR)
                result = v.bstrVal != nullptr ? toUtf8 (v.bstrVal) : std::string();
            VariantClear (&v);
            return result;
        };
        // Takes both doubles and integers, as range values are the former and control types and
        // toggle states the latter. A double holds a 32-bit integer exactly: a toggle state of 1
        // becomes 1.0 and is cast back to 1.
        const auto number = [&] (PROPERTYID id, const char* name) -> std::optional<double>
        {
            VARIANT v = property (node, id, name, failed);
            std::optional<double> result;
            if (v.vt == VT_R8)
                result = v.dblVal;
            else if (v.vt == VT_I4)
                result = v.lVal;
            VariantClear (&v);
            return result;
        };
        // A failed call reads as false too, and the pattern's own properties are then not asked
        // for; the failure still shows in fullyAnswered.
        const auto flag = [&] (PROPERTYID id, const char* name)
        {
            VARIANT v = property (node, id, name, failed);
            const bool set = v.vt == VT_BOOL && v.boolVal != VARIANT_FALSE;
            VariantClear (&v);
            return set;
        };

        r.name = text (UIA_NamePropertyId, "Name").value_or ("");
        r.controlType = (int) number (UIA_ControlTypePropertyId, "ControlType").value_or (0);
        r.framework = text (UIA_FrameworkIdPropertyId, "FrameworkId").value_or ("");
        if (flag (UIA_IsValuePatternAvailablePropertyId, "IsValuePatternAvailable"))
            r.value = text (UIA_ValueValuePropertyId, "ValueValue");
        if (flag (UIA_IsRangeValuePatternAvailablePropertyId, "IsRangeValuePatternAvailable"))
        {
            r.rangeValue = number (UIA_RangeValueValuePropertyId, "RangeValueValue");
            r.rangeMinimum = number (UIA_RangeValueMinimumPropertyId, "RangeValueMinimum");
            r.rangeMaximum = number (UIA_RangeValueMaximumPropertyId, "RangeValueMaximum");
        }
        if (flag (UIA_IsTogglePatternAvailablePropertyId, "IsTogglePatternAvailable"))
            if (auto state = number (UIA_ToggleToggleStatePropertyId, "ToggleToggleState"))
                r.toggleState = (int) *state;
        r.invokable = flag (UIA_IsInvokePatternAvailablePropertyId, "IsInvokePatternAvailable");
        r.fullyAnswered = ! failed;
        return r;
    }
};
} // namespace

// Has three outcomes: nothing when the functions could not be loaded, an empty tree marked
// incomplete when the window gave no node, and otherwise the tree as far as the walk got.
std::optional<Tree> readTreeThroughNodes (HWND window, CallLog& log)
{
    NodeFunctions functions;
    if (! functions.load())
        return std::nullopt;

    Tree tree;
    Node root = nullptr;
    log.starting ("UiaNodeFromHandle");
    if (! log.record ("UiaNodeFromHandle", functions.fromHandle (window, &root)) || root == nullptr)
    {
        tree.complete = false;
        return tree;
    }
    NodeReader (functions, log).walk (root, 0, tree);
    functions.release (root);
    return tree;
}
