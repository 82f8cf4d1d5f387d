// The UI Automation client interfaces this program calls, declared here because the mingw-w64
// headers Debian ships (10.x) give uiautomationclient.h's identifiers but none of its interfaces.
// Each interface lists its methods in the order of Windows' UIAutomationClient.idl up to the last
// one used here: a vtable only has to be right up to the slot that is called. They live in their own
// namespace, so that a Windows SDK whose uiautomationclient.h declares them too builds as well.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <uiautomationclient.h> // the property and pattern identifiers

namespace uia
{
// {FF48DBA4-60EF-4201-AA87-54103EEF594E}
inline constexpr CLSID clsidCUIAutomation { 0xff48dba4, 0x60ef, 0x4201, { 0xaa, 0x87, 0x54, 0x10, 0x3e, 0xef, 0x59, 0x4e } };
// The IIDs here are the ones a caller has to name: this one when creating the automation object,
// the four below when asking an element for a pattern. Elements, walkers and conditions arrive as
// typed out pointers and need none.
inline constexpr IID iidAutomation { 0x30cbe57d, 0xd9d0, 0x452a, { 0xab, 0x13, 0x7a, 0xc5, 0xac, 0x48, 0x25, 0xee } };
inline constexpr IID iidValuePattern { 0xa94cd8b1, 0x0844, 0x4cd6, { 0x9d, 0x2d, 0x64, 0x05, 0x37, 0xab, 0x39, 0xe9 } };
inline constexpr IID iidRangeValuePattern { 0x59213f4f, 0x7346, 0x49e5, { 0xb1, 0x20, 0x80, 0x55, 0x59, 0x87, 0xa1, 0x48 } };
inline constexpr IID iidTogglePattern { 0x94cf8058, 0x9b8d, 0x4ab9, { 0x8b, 0xfd, 0x4c, 0xd0, 0xa3, 0x3c, 0x8c, 0x70 } };
inline constexpr IID iidInvokePattern { 0xfb377fbe, 0x8ea6, 0x46d5, { 0x9c, 0x73, 0x64, 0x99, 0x64, 0x2d, 0x30, 0x59 } };

// The control types (UIA_*ControlTypeId) this program names.
namespace controlType
{
// Plain ints, like CONTROLTYPEID, so they compare directly with what get_CurrentControlType
// returns.
inline constexpr int button = 50000, checkBox = 50002, comboBox = 50003, edit = 50004, radioButton = 50013,
                     slider = 50015, text = 50020, custom = 50025, group = 50026, window = 50032, pane = 50033,
                     titleBar = 50037;
}

// Bit flags: 1 | 2 | 4 = 7, so scopeSubtree is the element itself, its children and all deeper
// descendants. The numbers cross the COM boundary and must stay as they are.
enum TreeScope
{
    scopeElement = 1,
    scopeChildren = 2,
    scopeDescendants = 4,
    scopeSubtree = 7
};

// The values are those UI Automation returns through get_CurrentToggleState, so they cannot be
// renumbered.
enum ToggleState
{
    toggleOff = 0,
    toggleOn = 1,
    toggleIndeterminate = 2
};

struct IElement;
struct IElementArray;
struct ICondition;
// Never defined, only pointed to: it has to exist as a type so that the BuildCache signatures
// below can be written and keep their slots.
struct ICacheRequest;
struct ITreeWalker;

// An opaque handle: conditions are obtained from IAutomation and passed back to the Find methods,
// so nothing beyond IUnknown is needed.
struct ICondition : IUnknown
{
};

// A snapshot of FindAll's matches. Valid indices run from 0 to length - 1, and each element
// fetched is a new reference that the caller releases.
struct IElementArray : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE get_Length (int* length) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetElement (int index, IElement** element) = 0;
};

// IUnknown fills slots 0 to 2, so SetFocus is slot 3 and get_CurrentName slot 23. Removing or
// reordering a method, even one nobody calls, shifts the later ones and makes their calls land in
// the wrong function.
struct IElement : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE SetFocus() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRuntimeId (SAFEARRAY** runtimeId) = 0;
    // No match is not an error: the call succeeds and leaves a null pointer, so test the pointer
    // as well as the HRESULT.
    virtual HRESULT STDMETHODCALLTYPE FindFirst (TreeScope scope, ICondition* condition, IElement** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAll (TreeScope scope, ICondition* condition, IElementArray** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindFirstBuildCache (TreeScope, ICondition*, ICacheRequest*, IElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAllBuildCache (TreeScope, ICondition*, ICacheRequest*, IElementArray**) = 0;
    virtual HRESULT STDMETHODCALLTYPE BuildUpdatedCache (ICacheRequest*, IElement**) = 0;
    // The caller owns the VARIANT's contents and frees them with VariantClear; its type depends on
    // the property asked for.
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValue (PROPERTYID property, VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValueEx (PROPERTYID, BOOL, VARIANT*) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedPropertyValue (PROPERTYID, VARIANT*) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedPropertyValueEx (PROPERTYID, BOOL, VARIANT*) = 0;
    // The iid must belong to the same pattern as the id, since the void pointer is then used as
    // that interface. An element without the pattern yields null, so check the pointer before
    // using it.
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPatternAs (PATTERNID pattern, REFIID iid, void** object) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedPatternAs (PATTERNID, REFIID, void**) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPattern (PATTERNID pattern, IUnknown** object) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedPattern (PATTERNID, IUnknown**) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedParent (IElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedChildren (IElementArray**) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentProcessId (int* id) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentControlType (CONTROLTYPEID* type) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentLocalizedControlType (BSTR* type) = 0;
    // The caller frees the returned string with SysFreeString. This is the last slot declared; a
    // further getter may only be added after it, in the IDL's order.
    virtual HRESULT STDMETHODCALLTYPE get_CurrentName (BSTR* name) = 0;
};

// Steps through the tree one element at a time. Which elements it visits depends on the view it
// came from: raw, control or content.
struct ITreeWalker : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetParentElement (IElement* element, IElement** parent) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFirstChildElement (IElement* element, IElement** first) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLastChildElement (IElement* element, IElement** last) = 0;
    // After the last sibling the result is null, which ends a loop begun with
    // GetFirstChildElement. Each step returns a new reference, so release the old element once the
    // next is fetched.
    virtual HRESULT STDMETHODCALLTYPE GetNextSiblingElement (IElement* element, IElement** next) = 0;
};

// The root object, created from clsidCUIAutomation with iidAutomation; COM must be initialised on
// the calling thread first. Elements, walkers and conditions are all obtained from here.
struct IAutomation : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE CompareElements (IElement*, IElement*, BOOL*) = 0;
    virtual HRESULT STDMETHODCALLTYPE CompareRuntimeIds (SAFEARRAY*, SAFEARRAY*, BOOL*) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRootElement (IElement** root) = 0;
    // The window is a void pointer in the ABI, and an HWND converts to it without a cast.
    virtual HRESULT STDMETHODCALLTYPE ElementFromHandle (void* window, IElement** element) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromPoint (POINT, IElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFocusedElement (IElement** focused) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRootElementBuildCache (ICacheRequest*, IElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromHandleBuildCache (void*, ICacheRequest*, IElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromPointBuildCache (POINT, ICacheRequest*, IElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFocusedElementBuildCache (ICacheRequest*, IElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateTreeWalker (ICondition*, ITreeWalker**) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ControlViewWalker (ITreeWalker** walker) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContentViewWalker (ITreeWalker** walker) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RawViewWalker (ITreeWalker** walker) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RawViewCondition (ICondition** condition) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ControlViewCondition (ICondition** condition) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContentViewCondition (ICondition** condition) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateCacheRequest (ICacheRequest**) = 0;
    // Matches every element, for a FindAll that should return everything in its scope.
    virtual HRESULT STDMETHODCALLTYPE CreateTrueCondition (ICondition** condition) = 0;
};

// For controls whose value is text. SetValue fails on a read-only control, which
// get_CurrentIsReadOnly tells beforehand.
struct IValuePattern : IUnknown
{
    // Needs a real BSTR from SysAllocString, not a cast wide string, because the length is stored
    // in front of the characters. The caller still owns it afterwards.
    virtual HRESULT STDMETHODCALLTYPE SetValue (BSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentValue (BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentIsReadOnly (BOOL* readOnly) = 0;
};

// For controls with a numeric value in a range, such as sliders. The maximum comes before the
// minimum in the vtable; swapping the two would compile and silently exchange the results.
struct IRangeValuePattern : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE SetValue (double value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentValue (double* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentIsReadOnly (BOOL* readOnly) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentMaximum (double* maximum) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentMinimum (double* minimum) = 0;
};

// Toggle only moves on to the control's next state and cannot set a given one, so read the state
// first and again afterwards.
struct ITogglePattern : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE Toggle() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentToggleState (ToggleState* state) = 0;
};

struct IInvokePattern : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE Invoke() = 0;
};
} // namespace uia
