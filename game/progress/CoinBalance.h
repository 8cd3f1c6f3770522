#pragma once
// The coin balance, kept only in the preference store: every change reads the stored value,
// computes the new one and stores it at once, so no screen holds a private copy.

#include <cstdint>

namespace game {

class CoinBalance {
 public:
  CoinBalance() = delete;

  // The integer under COINS_EARNED, default 0.
  static int32_t Read();
  // Stores balance + amount, saturated to the 32-bit range: a reward on a balance near INT32_MAX
  // stays at INT32_MAX instead of wrapping negative, and a negative amount stops at INT32_MIN.
  static void Add(int32_t amount);
  // Refuses (false, nothing stored) when the balance is below `price`; otherwise stores the balance
  // minus the price, clamped at 0 when `clampAtZero` (the item shop) and not otherwise (the
  // showroom). The check makes the two agree for any price that is not negative.
  static bool Spend(int32_t price, bool clampAtZero);
};

}  // namespace game
