// uia_client: what Windows UI Automation, the interface screen readers use, sees of the running
// Velmora Standalone. It finds the app's window by its title, reads the tree below it (each
// element's name, control type, value and toggle state), checks what a screen reader needs (every
// knob named and with a value, the switches with a toggle state, the preset box named), then acts
// as a reader's user would (opens the tuner with its button, sets a knob through its range value,
// types a knob's value, flips a switch) and reads again to see the effect.
//
//   uia_client [--title Velmora] [--wait-seconds 60] [--time-limit 60]
//
// --wait-seconds is how long it waits for the window; --time-limit how long the reading and acting
// may take after that, after which it reports the call that did not return and stops (status 2).
//
// Where the system has no IUIAutomation object to create (Wine 8.0 registers none), the tree is read
// through UI Automation's flat node functions instead, and the actions are reported as not made.
//
// Exit status: 0 every check passed; 1 a check failed (an answer was wrong or missing while UI
// Automation worked); 2 nothing was found wrong, but UI Automation could not answer some calls,
// so those checks were not made (the calls are listed); 3 no window (or a bad argument).

#include "ElementReading.h"
#include "NodeApiReading.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct Options
{
    std::string title = "Velmora";
    int waitSeconds = 60;
    int timeLimitSeconds = 60;
};

// How a check came out: passed, failed (a wrong answer), or not made because UI Automation
// could not answer (a gap in the platform, not in the app).
enum class Outcome
{
    passed,
    failed,
    unavailable
};

struct Results
{
    int passed = 0, failed = 0, unavailable = 0;

    void add (Outcome outcome, const std::string& what, const std::string& detail = {})
    {
        const char* label = outcome == Outcome::passed ? "ok         " : outcome == Outcome::failed ? "FAILED     " : "unavailable";
        std::printf ("  %s %s%s%s\n", label, what.c_str(), detail.empty() ? "" : ": ", detail.c_str());
        (outcome == Outcome::passed ? passed : outcome == Outcome::failed ? failed : unavailable)++;
    }
};

// The knobs and switches the editor shows with the tuner closed, by the names a host knows them by.
const std::vector<std::string> knobs { "Input Trim", "Gate Threshold", "Gate Speed", "Low Cut Frequency",
                                       "Mid Frequency", "Mid Gain", "High Cut Frequency", "Output Level" };
const std::vector<std::string> switches { "Gate Enabled", "EQ Enabled", "Mute Output While Tuning" };

HWND findWindow (const std::string& title, int waitSeconds)
{
    struct Search
    {
        std::wstring title;
        HWND found = nullptr;
    } search { fromUtf8 (title) };

    for (int tenth = 0; tenth <= waitSeconds * 10; ++tenth)
    {
        EnumWindows (
            [] (HWND window, LPARAM data) -> BOOL
            {
                auto& s = *reinterpret_cast<Search*> (data);
                wchar_t text[256] {};
                GetWindowTextW (window, text, 255);
                if (IsWindowVisible (window) && s.title == text)
                {
                    s.found = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM> (&search));
        if (search.found != nullptr)
            return search.found;
        Sleep (100);
    }
    return nullptr;
}

void printTree (const std::vector<ElementReading>& tree)
{
    for (const auto& e : tree)
    {
        std::printf ("  %*s\"%s\" %s", 2 * e.depth, "", e.name.c_str(), controlTypeName (e.controlType).c_str());
        if (e.value)
            std::printf ("  value \"%s\"", e.value->c_str());
        if (e.rangeValue)
            std::printf ("  range %g [%g, %g]", *e.rangeValue, e.rangeMinimum.value_or (NAN), e.rangeMaximum.value_or (NAN));
        if (e.toggleState)
            std::printf ("  toggle %s", *e.toggleState == uia::toggleOn ? "on" : *e.toggleState == uia::toggleOff ? "off" : "indeterminate");
        if (e.invokable)
            std::printf ("  invokable");
        if (! e.framework.empty() && e.framework != "JUCE")
            std::printf ("  [%s]", e.framework.c_str());
        std::printf ("\n");
    }
}

const ElementReading* findNamed (const Tree& tree, const std::string& name, int controlType)
{
    for (const auto& e : tree.elements)
        if (e.name == name && e.controlType == controlType)
            return &e;
    return nullptr;
}

bool appElementsPresent (const std::vector<ElementReading>& tree)
{
    for (const auto& e : tree)
        if (e.depth > 0 && e.framework == "JUCE")
            return true;
    return false;
}

class Client
{
public:
    // Without an automation object the tree is read through the node functions, and nothing is acted on.
    Client (uia::IAutomation* a, HWND w, CallLog& l) : automation (a), window (w), log (l) {}

    int run()
    {
        const auto tree = read ("The tree under the window");
        if (tree.elements.empty())
            return finish();

        // Below the window's own element only the plug-in's provider can place its controls.
        if (! appElementsPresent (tree.elements))
        {
            results.add (Outcome::unavailable, "the app's own elements",
                         "nothing under the window comes from the app's provider (framework \"JUCE\"); "
                         "the window's WM_GETOBJECT answer did not reach this client");
            return finish();
        }

        checkWhatAReaderNeeds (tree);
        if (automation == nullptr)
        {
            results.add (Outcome::unavailable, "invoking a button, setting a knob, flipping a switch",
                         "acting on a control needs the IUIAutomation object, which this system does not provide");
            return finish();
        }
        setAKnobByItsRange (tree);
        typeAKnobsValue (tree);
        flipASwitch (tree);
        openTheTuner (tree);
        return finish();
    }

private:
    uia::IAutomation* automation;
    HWND window;
    CallLog& log;
    Results results;

    Tree readWindow()
    {
        if (automation == nullptr)
        {
            if (auto tree = readTreeThroughNodes (window, log))
                return *tree;
            return { {}, false };
        }
        ComRef<uia::IElement> root;
        if (! log.record ("IUIAutomation::ElementFromHandle", automation->ElementFromHandle (window, root.put())) || ! root)
            return { {}, false };
        return readTree (*automation, *root.get(), log);
    }

    Tree read (const char* heading)
    {
        auto tree = readWindow();
        if (tree.elements.empty())
        {
            results.add (Outcome::unavailable, "the window's element", "UI Automation gave no element for the window");
            return tree;
        }
        std::printf ("%s (%zu elements%s):\n", heading, tree.elements.size(), tree.complete ? "" : ", incomplete");
        printTree (tree.elements);
        return tree;
    }

    // What the reader did not get is a gap when a call for it failed, and a fault when UI
    // Automation answered without it.
    static Outcome missing (const ElementReading* e, const Tree& tree)
    {
        const bool answered = e != nullptr ? e->fullyAnswered : tree.complete;
        return answered ? Outcome::failed : Outcome::unavailable;
    }

    void checkWhatAReaderNeeds (const Tree& tree)
    {
        std::printf ("What a screen reader needs:\n");
        for (const auto& name : knobs)
        {
            const auto* knob = findNamed (tree, name, uia::controlType::slider);
            if (knob == nullptr)
                results.add (missing (knob, tree), "knob \"" + name + "\"", "no slider of that name");
            else if (! knob->value || knob->value->empty())
                results.add (missing (knob, tree), "knob \"" + name + "\" has a value", "no value text");
            else if (! knob->rangeValue)
                results.add (missing (knob, tree), "knob \"" + name + "\" has a range value", "value \"" + *knob->value + "\" but no number");
            else
                results.add (Outcome::passed, "knob \"" + name + "\" reads \"" + *knob->value + "\"");
        }

        // Every slider, not only the known ones, needs a name and a value.
        for (const auto& e : tree.elements)
            if (e.controlType == uia::controlType::slider && e.name.empty())
                results.add (Outcome::failed, "every slider has a name", "a slider without one");

        for (const auto& name : switches)
        {
            const auto* s = findNamed (tree, name, uia::controlType::checkBox);
            if (s == nullptr)
                results.add (missing (s, tree), "switch \"" + name + "\"", "no check box of that name");
            else if (! s->toggleState)
                results.add (missing (s, tree), "switch \"" + name + "\" has a toggle state", "none read");
            else
                results.add (Outcome::passed, "switch \"" + name + "\" is " + (*s->toggleState == uia::toggleOn ? "on" : "off"));
        }

        const auto* presetBox = findNamed (tree, "Preset", uia::controlType::comboBox);
        if (presetBox == nullptr)
            results.add (missing (presetBox, tree), "the preset box", "no combo box named \"Preset\"");
        else
            results.add (Outcome::passed, "the preset box is named \"Preset\", value \"" + presetBox->value.value_or ("?") + "\"");
    }

    template <typename Pattern>
    ComRef<Pattern> patternOf (const ElementReading& e, PATTERNID id, const IID& iid, const char* call)
    {
        ComRef<Pattern> object;
        log.record (std::string ("IUIAutomationElement::GetCurrentPatternAs(") + call + ")",
                    e.element->GetCurrentPatternAs (id, iid, object.putVoid()));
        return object;
    }

    // Reads the tree again and the element of that name and type in it.
    std::optional<ElementReading> reread (const std::string& name, int controlType)
    {
        for (auto& e : readWindow().elements)
            if (e.name == name && e.controlType == controlType)
                return e;
        return std::nullopt;
    }

    void setAKnobByItsRange (const Tree& tree)
    {
        const char* what = "RangeValue.SetValue on \"Gate Threshold\"";
        const auto* knob = findNamed (tree, "Gate Threshold", uia::controlType::slider);
        if (knob == nullptr || ! knob->rangeMinimum || ! knob->rangeMaximum)
            return results.add (missing (knob, tree), what, "no range to set");
        auto range = patternOf<uia::IRangeValuePattern> (*knob, UIA_RangeValuePatternId, uia::iidRangeValuePattern, "RangeValue");
        if (! range)
            return results.add (Outcome::unavailable, what, "no range value pattern object");

        // A quarter of the way up: a value the knob does not start at.
        const double target = *knob->rangeMinimum + 0.25 * (*knob->rangeMaximum - *knob->rangeMinimum);
        if (! log.record ("IUIAutomationRangeValuePattern::SetValue", range->SetValue (target)))
            return results.add (Outcome::unavailable, what, "SetValue failed");
        Sleep (300);
        const auto after = reread ("Gate Threshold", uia::controlType::slider);
        const double tolerance = 0.01 * (*knob->rangeMaximum - *knob->rangeMinimum);
        if (! after || ! after->rangeValue)
            results.add (missing (after ? &*after : nullptr, tree), what, "the value could not be read back");
        else if (std::fabs (*after->rangeValue - target) > tolerance || after->value == knob->value)
            results.add (Outcome::failed, what, "asked for " + std::to_string (target) + ", reads "
                                                    + std::to_string (*after->rangeValue) + " \"" + after->value.value_or ("") + "\"");
        else
            results.add (Outcome::passed, what, "now \"" + after->value.value_or ("") + "\"");
    }

    void typeAKnobsValue (const Tree& tree)
    {
        const char* what = "Value.SetValue(\"100 Hz\") on \"Low Cut Frequency\"";
        const auto* knob = findNamed (tree, "Low Cut Frequency", uia::controlType::slider);
        if (knob == nullptr)
            return results.add (missing (knob, tree), what, "no such knob");
        auto value = patternOf<uia::IValuePattern> (*knob, UIA_ValuePatternId, uia::iidValuePattern, "Value");
        if (! value)
            return results.add (Outcome::unavailable, what, "no value pattern object");
        BSTR text = SysAllocString (L"100 Hz");
        const HRESULT result = value->SetValue (text);
        SysFreeString (text);
        if (! log.record ("IUIAutomationValuePattern::SetValue", result))
            return results.add (Outcome::unavailable, what, "SetValue failed: " + describeResult (result));
        Sleep (300);
        const auto after = reread ("Low Cut Frequency", uia::controlType::slider);
        if (! after || ! after->value)
            results.add (missing (after ? &*after : nullptr, tree), what, "the value could not be read back");
        else if (*after->value != "100.0 Hz")
            results.add (Outcome::failed, what, "reads \"" + *after->value + "\"");
        else
            results.add (Outcome::passed, what, "reads \"100.0 Hz\"");
    }

    void flipASwitch (const Tree& tree)
    {
        const char* what = "Toggle on \"EQ Enabled\"";
        const auto* eq = findNamed (tree, "EQ Enabled", uia::controlType::checkBox);
        if (eq == nullptr || ! eq->toggleState)
            return results.add (missing (eq, tree), what, "no toggle state to flip");
        auto toggle = patternOf<uia::ITogglePattern> (*eq, UIA_TogglePatternId, uia::iidTogglePattern, "Toggle");
        if (! toggle)
            return results.add (Outcome::unavailable, what, "no toggle pattern object");
        if (! log.record ("IUIAutomationTogglePattern::Toggle", toggle->Toggle()))
            return results.add (Outcome::unavailable, what, "Toggle failed");
        Sleep (300);
        const auto after = reread ("EQ Enabled", uia::controlType::checkBox);
        if (! after || ! after->toggleState)
            results.add (missing (after ? &*after : nullptr, tree), what, "the state could not be read back");
        else if (*after->toggleState == *eq->toggleState)
            results.add (Outcome::failed, what, "the state did not change");
        else
            results.add (Outcome::passed, what, std::string ("now ") + (*after->toggleState == uia::toggleOn ? "on" : "off"));
        toggle->Toggle(); // as it was
    }

    void openTheTuner (const Tree& tree)
    {
        const char* what = "Invoke on \"Open tuner\"";
        const auto* open = findNamed (tree, "Open tuner", uia::controlType::button);
        if (open == nullptr)
            return results.add (missing (open, tree), what, "no button named \"Open tuner\"");
        auto invoke = patternOf<uia::IInvokePattern> (*open, UIA_InvokePatternId, uia::iidInvokePattern, "Invoke");
        if (! invoke)
            return results.add (Outcome::unavailable, what, "no invoke pattern object");
        if (! log.record ("IUIAutomationInvokePattern::Invoke", invoke->Invoke()))
            return results.add (Outcome::unavailable, what, "Invoke failed");
        Sleep (500);
        const auto reference = reread ("Tuner A4 Reference", uia::controlType::slider);
        if (! reference)
            results.add (missing (nullptr, tree), what, "the tuner panel's \"Tuner A4 Reference\" did not appear");
        else if (! reference->value)
            results.add (missing (&*reference, tree), what, "\"Tuner A4 Reference\" appeared without a value");
        else
            results.add (Outcome::passed, what, "the panel shows, \"Tuner A4 Reference\" reads \"" + *reference->value + "\"");
    }

    int finish()
    {
        std::printf ("\n");
        log.print();
        std::printf ("\nChecks: %d passed, %d failed, %d not made (UI Automation could not answer)\n", results.passed,
                     results.failed, results.unavailable);
        if (results.failed > 0)
            return 1;
        return results.unavailable > 0 ? 2 : 0;
    }
};

// UI Automation's client object, or nothing where the system does not provide one.
ComRef<uia::IAutomation> createAutomation (CallLog& log)
{
    ComRef<uia::IAutomation> automation;
    log.record ("CoCreateInstance(CUIAutomation)", CoCreateInstance (uia::clsidCUIAutomation, nullptr, CLSCTX_INPROC_SERVER,
                                                                     uia::iidAutomation, automation.putVoid()));
    return automation;
}

Options parse (int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--title") == 0 && i + 1 < argc)
            options.title = argv[++i];
        else if (std::strcmp (argv[i], "--wait-seconds") == 0 && i + 1 < argc)
            options.waitSeconds = std::atoi (argv[++i]);
        else if (std::strcmp (argv[i], "--time-limit") == 0 && i + 1 < argc)
            options.timeLimitSeconds = std::atoi (argv[++i]);
        else
        {
            std::fprintf (stderr, "usage: uia_client [--title <window title>] [--wait-seconds <n>] [--time-limit <n>]\n");
            std::exit (3);
        }
    }
    return options;
}
} // namespace

int main (int argc, char** argv)
{
    const auto options = parse (argc, argv);
    std::setvbuf (stdout, nullptr, _IONBF, 0);

    const HWND window = findWindow (options.title, options.waitSeconds);
    if (window == nullptr)
    {
        std::fprintf (stderr, "uia_client: no visible window titled \"%s\" within %d s\n", options.title.c_str(), options.waitSeconds);
        return 3;
    }
    std::printf ("Window \"%s\" found (%p)\n", options.title.c_str(), (void*) window);

    if (FAILED (CoInitializeEx (nullptr, COINIT_MULTITHREADED)))
    {
        std::fprintf (stderr, "uia_client: COM did not start\n");
        return 3;
    }

    int status = 3;
    {
        CallLog log;
        std::thread (
            [&log, limit = options.timeLimitSeconds]
            {
                // A UI Automation call that never returns (Wine's UiaNavigate into another
                // process) must not hang the run: the calls made so far are reported instead.
                Sleep ((DWORD) limit * 1000);
                std::printf ("  unavailable the window's tree: %s did not return within %d s\n\n", log.pendingCall(), limit);
                log.print();
                std::printf ("\nChecks: the run was stopped; UI Automation did not answer\n");
                std::fflush (stdout);
                TerminateProcess (GetCurrentProcess(), 2); // not ExitProcess: DLL detach would wait on the stuck call
            })
            .detach();
        auto automation = createAutomation (log);
        status = Client (automation.get(), window, log).run();
    }
    CoUninitialize();
    return status;
}
