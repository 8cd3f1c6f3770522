#pragma once
// Locale-free number text for floating point. GCC 12's library has std::from_chars and
// std::to_chars for double and float; the libc++ that emscripten ships (13) has them for
// integers only. These behave as the standard ones (the "general" format: no leading spaces,
// no '+', no "0x"; the value untouched on an error) and forward to them where they exist.

#include <charconv>

namespace engine {

std::from_chars_result FromChars(const char* first, const char* last, double& value);
// The shortest text that reads back as exactly `value`.
std::to_chars_result ToChars(char* first, char* last, float value);

namespace detail {
// The stand-ins used where the standard library lacks them; built everywhere so that they are
// tested against the standard ones.
std::from_chars_result PortableFromChars(const char* first, const char* last, double& value);
std::to_chars_result PortableToChars(char* first, char* last, float value);
}  // namespace detail

}  // namespace engine
