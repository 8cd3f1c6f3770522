/*
 * Reads, adds to and spends from one stored integer, doing the sums in 64 bits and narrowing them
 * to 32 before they are stored.
 */
#include "game/progress/CoinBalance.h"

#include <algorithm>
#include <limits>

#include "game/progress/GameConstants.h"
#include "platform/engine/storage/Prefs.h"

namespace game {

namespace {
int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}
}  // namespace

int32_t CoinBalance::Read() {
  return engine::Prefs::GetInt(GameConstants::COINS_EARNED, 0);
}

void CoinBalance::Add(int32_t amount) {
  engine::Prefs::SetInt(GameConstants::COINS_EARNED, Saturate(int64_t{Read()} + amount));
}

bool CoinBalance::Spend(int32_t price, bool clampAtZero) {
  int32_t balance = Read();
  if (balance < price) return false;
  // Only a negative price can take this past the 32-bit range: a price of -10 on a balance of
  // INT32_MAX stays at INT32_MAX.
  int32_t rest = Saturate(int64_t{balance} - price);
  if (clampAtZero) rest = std::max(rest, 0);
  engine::Prefs::SetInt(GameConstants::COINS_EARNED, rest);
  return true;
}

}  // namespace game
