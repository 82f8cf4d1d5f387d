// The same reading of a window's tree through UI Automation's flat node functions (UiaNodeFromHandle,
// UiaNavigate, UiaGetPropertyValue), for a system whose UI Automation has those but no IUIAutomation
// object to create (Wine's). It reads only: the elements it returns have no IUIAutomationElement to
// act through.
#pragma once

#include "ElementReading.h"

// Nothing when the system's uiautomationcore.dll lacks the node functions.
std::optional<Tree> readTreeThroughNodes (HWND window, CallLog& log);
