/*
 * Turns dependency check results into text and back through one name table whose index is the
 * numeric code, so both directions agree on what each code is called.
 */
#include "platform/analytics/DependencyStatus.h"

#include <array>
#include <charconv>

namespace analytics {

namespace {
// The order must match the enum's values, because both functions use the position as the code;
// swapping two entries would rename two results.
constexpr std::array<std::string_view, 8> kNames{
    "Available",           "UnavailableDisabled",   "UnavailableInvalid",
    "UnavailableMissing",  "UnavailablePermission", "UnavailableUpdaterequired",
    "UnavailableUpdating", "UnavailableOther"};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}
}  // namespace

std::string DependencyStatusName(DependencyStatus status) {
  auto code = static_cast<int32_t>(status);
  if (code >= 0 && static_cast<size_t>(code) < kNames.size())
    return std::string(kNames[static_cast<size_t>(code)]);
  return std::to_string(code);
}

std::optional<DependencyStatus> ParseDependencyStatus(std::string_view text) {
  for (size_t i = 0; i < kNames.size(); ++i)
    if (SameIgnoringCase(text, kNames[i])) return static_cast<DependencyStatus>(i);
  int32_t code = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), code);
  // The number must take up the whole text and lie inside the table: "7" gives UnavailableOther,
  // while "7x", "8", "-1" and empty text give nullopt.
  if (ec == std::errc() && end == text.data() + text.size() && code >= 0 &&
      static_cast<size_t>(code) < kNames.size())
    return static_cast<DependencyStatus>(code);
  return std::nullopt;
}

}  // namespace analytics
