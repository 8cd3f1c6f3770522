#pragma once
// The result of the analytics dependency check, with the codes and names the SDK reports.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace analytics {

enum class DependencyStatus : int32_t {
  Available = 0,
  UnavailableDisabled = 1,
  UnavailableInvalid = 2,
  UnavailableMissing = 3,
  UnavailablePermission = 4,
  UnavailableUpdaterequired = 5,
  UnavailableUpdating = 6,
  UnavailableOther = 7,
};

// "UnavailableOther"; a code without a name reads as its number.
std::string DependencyStatusName(DependencyStatus status);
// A name (any letter case) or a code 0..7.
std::optional<DependencyStatus> ParseDependencyStatus(std::string_view text);

}  // namespace analytics
