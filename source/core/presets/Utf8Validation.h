#pragma once

#include <cstddef>

namespace velmora
{
// True when the bytes are well-formed UTF-8: every sequence complete, in its shortest form, and
// encoding a Unicode scalar value (no surrogates U+D800 to U+DFFF, nothing above U+10FFFF).
// Decided here rather than by the framework, whose check has varied between versions.
bool isStrictUtf8 (const char* bytes, std::size_t size) noexcept;

// The length (1 to 4) of the well-formed sequence the size bytes start with, or 0 when they start
// with none, by the same rules.
std::size_t strictUtf8SequenceLength (const char* bytes, std::size_t size) noexcept;
} // namespace velmora
