// What each kind of UI Automation call returned over a run: how often it succeeded, how often it
// failed and with which result. A failed call means UI Automation could not answer, which is not
// the same as an answer that is wrong, so the report keeps the two apart.
#pragma once

#include <windows.h>

#include <atomic>
#include <map>
#include <string>

class CallLog
{
public:
    // Records the call's result; true when it succeeded.
    bool record (const std::string& call, HRESULT result);
    // Records a call that succeeded but gave nothing where something was due (an empty list, a
    // null object).
    void recordEmpty (const std::string& call);

    // Names a call about to be made, for a report made while it has not returned.
    void starting (const char* call) { pending = call; }
    const char* pendingCall() const { return pending; }

    // How many calls have failed so far: a reading compares the count before and after.
    int failures() const { return failedCalls; }
    void print() const;

private:
    struct Outcome
    {
        int succeeded = 0;
        int failed = 0;
        std::string firstFailure;
    };
    std::map<std::string, Outcome> outcomes;
    int failedCalls = 0;
    std::atomic<const char*> pending { "" };
};

std::string describeResult (HRESULT result);
