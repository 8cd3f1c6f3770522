#include "platform/engine/core/CharConv.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// libc++ gained floating-point from_chars in 17 and to_chars in 14.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 17000
#define KC_PORTABLE_FLOAT_CHARCONV 1
#endif

namespace engine {

namespace detail {

namespace {

bool StartsWithNoCase(const char* p, const char* last, const char* word) {
  const size_t n = std::strlen(word);
  if (static_cast<size_t>(last - p) < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(p[i])) != word[i]) return false;
  return true;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The end of the longest prefix of [first, last) that from_chars' general format accepts, or
// first when none. strtod takes more (spaces, '+', hex, the locale's point), so it only ever
// reads a prefix that this has already accepted.
const char* MatchGeneral(const char* first, const char* last) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  if (StartsWithNoCase(p, last, "infinity")) return p + 8;
  if (StartsWithNoCase(p, last, "inf")) return p + 3;
  if (StartsWithNoCase(p, last, "nan")) {
    p += 3;
    // nan(chars) is taken whole only when the parenthesis closes.
    if (p != last && *p == '(') {
      const char* q = p + 1;
      while (q != last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
      if (q != last && *q == ')') return q + 1;
    }
    return p;
  }
  int digits = 0;
  while (p != last && IsDigit(*p)) ++p, ++digits;
  if (p != last && *p == '.') {
    ++p;
    while (p != last && IsDigit(*p)) ++p, ++digits;
  }
  if (digits == 0) return first;
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    if (q != last && IsDigit(*q)) {
      while (q != last && IsDigit(*q)) ++q;
      p = q;
    }
  }
  return p;
}

}  // namespace

std::from_chars_result PortableFromChars(const char* first, const char* last, double& value) {
  const char* end = MatchGeneral(first, last);
  if (end == first) return {first, std::errc::invalid_argument};
  const std::string text(first, end);
  errno = 0;
  char* stop = nullptr;
  const double v = std::strtod(text.c_str(), &stop);
  if (stop != text.c_str() + text.size()) return {first, std::errc::invalid_argument};
  // Overflow and underflow both leave the value as it was, as from_chars does.
  if (errno == ERANGE && (std::isinf(v) || v == 0 || !std::isnormal(v)))
    return {end, std::errc::result_out_of_range};
  value = v;
  return {end, std::errc()};
}

std::to_chars_result PortableToChars(char* first, char* last, float value) {
  char text[48];
  int n = 0;
  if (std::isnan(value)) {
    n = std::snprintf(text, sizeof text, "%s", std::signbit(value) ? "-nan" : "nan");
  } else if (std::isinf(value)) {
    n = std::snprintf(text, sizeof text, "%s", value < 0 ? "-inf" : "inf");
  } else {
    // A float needs at most 9 significant digits to come back exactly.
    for (int precision = 1; precision <= 9; ++precision) {
      n = std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(value));
      if (std::strtof(text, nullptr) == value) break;
    }
  }
  if (n < 0 || n > last - first) return {last, std::errc::value_too_large};
  std::memcpy(first, text, static_cast<size_t>(n));
  return {first + n, std::errc()};
}

}  // namespace detail

std::from_chars_result FromChars(const char* first, const char* last, double& value) {
#ifdef KC_PORTABLE_FLOAT_CHARCONV
  return detail::PortableFromChars(first, last, value);
#else
  return std::from_chars(first, last, value);
#endif
}

std::to_chars_result ToChars(char* first, char* last, float value) {
#ifdef KC_PORTABLE_FLOAT_CHARCONV
  return detail::PortableToChars(first, last, value);
#else
  return std::to_chars(first, last, value);
#endif
}

}  // namespace engine
