/*
 * Tallies UI Automation results under the name the caller gives each call, and turns failing
 * HRESULTs into readable text. A tally keeps the text of its first failure alone, while one count
 * over all names lets a reading compare before and after a group of calls. The report is printed
 * from the tallies.
 */
#include "CallLog.h"

#include <cstdio>

std::string describeResult (HRESULT result)
{
    const char* name = nullptr;
    // HRESULT is signed and a failure is negative, so it is cast to the unsigned form the labels
    // use. E_FAIL comes out as "E_FAIL (0x80004005)", an unlisted code as "HRESULT 0x80070005".
    switch ((unsigned long) result)
    {
        case 0x80004001ul: name = "E_NOTIMPL"; break;
        case 0x80004002ul: name = "E_NOINTERFACE"; break;
        case 0x80004003ul: name = "E_POINTER"; break;
        case 0x80004005ul: name = "E_FAIL"; break;
        case 0x80070057ul: name = "E_INVALIDARG"; break;
        case 0x8000fffful: name = "E_UNEXPECTED"; break;
        case 0x80040154ul: name = "REGDB_E_CLASSNOTREG"; break;
        case 0x80040200ul: name = "UIA_E_ELEMENTNOTENABLED"; break;
        case 0x80040201ul: name = "UIA_E_ELEMENTNOTAVAILABLE"; break;
        case 0x80040204ul: name = "UIA_E_NOTSUPPORTED"; break;
        case 0x80131509ul: name = "UIA_E_INVALIDOPERATION"; break;
        case 0x80131505ul: name = "UIA_E_TIMEOUT"; break;
        case 0x80010105ul: name = "RPC_E_SERVERFAULT"; break;
        case 0x800706baul: name = "RPC_S_SERVER_UNAVAILABLE"; break;
        default: break;
    }
    char text[64];
    std::snprintf (text, sizeof text, "%s0x%08lx", name != nullptr ? "" : "HRESULT ", (unsigned long) result);
    return name != nullptr ? std::string (name) + " (" + text + ")" : std::string (text);
}

bool CallLog::record (const std::string& call, HRESULT result)
{
    // A name seen for the first time gets a zeroed entry here.
    auto& outcome = outcomes[call];
    if (SUCCEEDED (result))
    {
        ++outcome.succeeded;
        return true;
    }
    ++failedCalls;
    // Tests the count before raising it, so later failures leave the first text alone.
    if (outcome.failed++ == 0)
        outcome.firstFailure = describeResult (result);
    return false;
}

void CallLog::recordEmpty (const std::string& call)
{
    auto& outcome = outcomes[call];
    ++failedCalls;
    if (outcome.failed++ == 0)
        outcome.firstFailure = "S_OK with nothing returned";
}

void CallLog::print() const
{
    std::printf ("UI Automation calls (succeeded / failed, first failure):\n");
    // The map's order sorts the lines by name, not by time of call.
    for (const auto& [call, outcome] : outcomes)
        std::printf ("  %-58s %4d / %-4d %s\n", call.c_str(), outcome.succeeded, outcome.failed,
                     outcome.failed > 0 ? outcome.firstFailure.c_str() : "");
}
