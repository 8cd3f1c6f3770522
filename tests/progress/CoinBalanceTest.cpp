/*
 * Checks the coin balance against the preference store it lives in: reading, adding with
 * saturation at the 32-bit limits, and spending. The tables write a starting balance straight to
 * the store, make one call and read the result back, so the rows don't depend on each other.
 */
#include <gtest/gtest.h>

#include <limits>

#include "game/progress/CoinBalance.h"
#include "game/progress/GameConstants.h"
#include "tests/progress/ProgressTestFixture.h"

namespace game {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

using CoinBalanceTest = ProgressTest;

TEST_F(CoinBalanceTest, ReadsAndAddsThroughTheStore) {
  EXPECT_EQ(CoinBalance::Read(), 0);
  CoinBalance::Add(50);
  CoinBalance::Add(350);
  EXPECT_EQ(engine::Prefs::GetInt(GameConstants::COINS_EARNED), 400);
  // Bypasses CoinBalance on purpose: a balance cached in memory would still read 400 here.
  engine::Prefs::SetInt(GameConstants::COINS_EARNED, 7);  // another screen's write
  EXPECT_EQ(CoinBalance::Read(), 7);
}

TEST_F(CoinBalanceTest, AddSaturatesInsteadOfWrapping) {
  // kMax - 10 plus 50 would pass the limit by 40, so it stops at kMax. The row adding -1 to kMax
  // shows that a saturated balance can still go down.
  const struct {
    int32_t balance, amount, expected;
  } cases[] = {
      {kMax - 10, 50, kMax}, {kMax, kMax, kMax},    {kMax - 50, 50, kMax},
      {kMax, -1, kMax - 1},  {kMin + 5, -50, kMin}, {-20, 50, 30},
  };
  for (const auto& c : cases) {
    engine::Prefs::SetInt(GameConstants::COINS_EARNED, c.balance);
    CoinBalance::Add(c.amount);
    EXPECT_EQ(CoinBalance::Read(), c.expected) << c.balance << " + " << c.amount;
  }
}

TEST_F(CoinBalanceTest, SpendRules) {
  // A price equal to the balance is accepted and leaves 0. At -5 even a price of 0 is refused,
  // because the balance is below it.
  const struct {
    int32_t balance, price;
    bool clamp, accepted;
    int32_t after;
  } cases[] = {
      {399, 400, true, false, 399},
      {399, 400, false, false, 399},
      {400, 400, true, true, 0},
      {400, 400, false, true, 0},
      {1000, 250, true, true, 750},
      {1000, 250, false, true, 750},
      {kMax, 1500, false, true, kMax - 1500},
      {0, 0, true, true, 0},
      {-5, 0, false, false, -5},
  };
  for (const auto& c : cases) {
    engine::Prefs::SetInt(GameConstants::COINS_EARNED, c.balance);
    EXPECT_EQ(CoinBalance::Spend(c.price, c.clamp), c.accepted) << c.balance << " - " << c.price;
    EXPECT_EQ(CoinBalance::Read(), c.after) << c.balance << " - " << c.price;
  }
}

TEST_F(CoinBalanceTest, RefusedSpendWritesNothing) {
  EXPECT_FALSE(CoinBalance::Spend(GameConstants::VAN1_PRICE, false));
  // Read gives 0 for a missing key and for a stored 0 alike, so only HasKey can tell that nothing
  // was written.
  EXPECT_FALSE(engine::Prefs::HasKey(GameConstants::COINS_EARNED));
}

}  // namespace
}  // namespace game
