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
    if (enabled && lastPercent >= 0)
        stream << "\r\033[K" << std::flush;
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
    const int filled = percent * width / 100;
    stream << '\r' << label << " [" << std::string ((size_t) filled, '#') << std::string ((size_t) (width - filled), ' ')
           << "] " << percent << "%" << std::flush;
}

bool stderrIsTerminal() { return VELMORA_ISATTY (VELMORA_STDERR_FD) != 0; }
} // namespace velmora::cli
