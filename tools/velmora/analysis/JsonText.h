#pragma once

#include <string>

// Strict JSON text, written here rather than by the framework (which escapes some control
// characters in ways JSON does not allow and reads file names as text).
namespace velmora::analysis::json
{
// A JSON string literal, quotes included. The bytes are read as UTF-8; control characters are
// escaped as \u00XX, and each byte that is not part of valid UTF-8 becomes U+FFFD.
std::string quoted (const std::string& utf8);

// The bytes as lower-case hexadecimal, two digits each: an exact, reversible copy of a path.
std::string hexBytes (const std::string& bytes);

// The fewest decimals (at most 12) that read back as the same double, whatever the C locale;
// "null" for infinity and NaN, and 0 instead of -0.
std::string number (double value);
} // namespace velmora::analysis::json
