#pragma once

#include <string>

// A file name as one cell of a text table on a terminal: control characters escaped (a newline
// would split the row, an escape code would reach the terminal), width counted in the columns a
// terminal gives each character (not in bytes), and a name too long for the cell cut in the
// middle, so that names differing only at their end (take numbers) stay apart.
namespace velmora::analysis
{
// The cell, padded with spaces to exactly `width` columns (width of at least 8).
std::string tableCell (const std::string& utf8, int width);
} // namespace velmora::analysis
