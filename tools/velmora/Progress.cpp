/*
 * Draws a one-line bar by returning to the start of the line and writing over the old text.
 * update() writes only when the whole percentage changes; clear() blanks as many columns as the
 * last draw used, relying on the percentage and length that update() stored.
 */
#include "Progress.h"

#include <string>

#if defined(_WIN32)
 #include <io.h>
 #define VELMORA_ISATTY _isatty
 #define VELMORA_STDERR_FD 2
#else
 #include <unistd.h>
 #define VELMORA_ISATTY isatty
 #define VELMORA_STDERR_FD STDERR_FILENO
#endif

namespace velmora::cli
{
Progress::Progress (std::ostream& s, bool e, const char* l) : stream (s), enabled (e), label (l) {}

Progress::~Progress() { clear(); }

void Progress::clear()
{
    // Spaces over the line rather than the erase-line escape code, which Windows' classic
    // console prints as text.
    if (enabled && lastPercent >= 0)
        stream << '\r' << std::string ((size_t) lastLength, ' ') << '\r' << std::flush;
    // No percentage of a non-negative done equals -1, so the next update draws even at an
    // unchanged value.
    lastPercent = -1;
}

void Progress::update (std::int64_t done, std::int64_t total)
{
    if (! enabled || total <= 0)
        return;

    const int percent = (int) (done * 100 / total);
    if (percent == lastPercent)
        return;
    lastPercent = percent;

    constexpr int width = 30;
    // At 50 percent this gives 15 of 30 cells; done must stay within 0 to total to keep both
    // repeat counts non-negative.
    const int filled = percent * width / 100;
    const auto line = std::string (label) + " [" + std::string ((size_t) filled, '#') + std::string ((size_t) (width - filled), ' ')
                      + "] " + std::to_string (percent) + "%";
    lastLength = (int) line.size();
    stream << '\r' << line << std::flush;
}

bool stderrIsTerminal() { return VELMORA_ISATTY (VELMORA_STDERR_FD) != 0; }
} // namespace velmora::cli
