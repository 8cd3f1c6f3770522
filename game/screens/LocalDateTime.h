#pragma once
// A local wall-clock moment, as the daily reward stores it. It is written in one fixed form,
// "2026-12-23 14:05:09", so that it reads back whatever language the device is set to; the
// clock that says "now" can be replaced for tests.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace game {

struct LocalDateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;

  // The device's local time, or the clock set for tests.
  static LocalDateTime Now();
  // Null restores the device's clock.
  static void SetClock(std::function<LocalDateTime()> clock);

  std::string Format() const;
  // Null, with what is wrong in `problem`, for anything but a real moment in the fixed form.
  static std::optional<LocalDateTime> Parse(std::string_view text, std::string* problem = nullptr);

  // Seconds since 1970-01-01 00:00:00 on the wall clock (no time zone, no daylight saving), so
  // differences are what the clock face shows.
  int64_t WallSeconds() const;
  static LocalDateTime FromWallSeconds(int64_t seconds);
};

}  // namespace game
