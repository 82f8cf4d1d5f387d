#pragma once

#include <cstdint>
#include <ostream>

namespace velmora::cli
{
// A one-line progress bar, redrawn in place, shown only when enabled (stderr is a terminal and
// the job is long enough to be worth it).
class Progress
{
public:
    Progress (std::ostream& stream, bool enabled, const char* label);
    ~Progress();

    void update (std::int64_t done, std::int64_t total);
    // Takes the bar off the line (before other output); the next update draws it again.
    void clear();

private:
    std::ostream& stream;
    bool enabled;
    const char* label;
    int lastPercent = -1;
    int lastLength = 0;
};

// True when stderr is an interactive terminal.
bool stderrIsTerminal();
} // namespace velmora::cli
