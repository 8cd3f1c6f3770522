/*
 * Covers Event, a list of handlers that Raise calls in the order they were added. A handler is
 * identified by its owner together with a member function or a text key, and removal matches on
 * both. Later tests change the list from inside a raise and destroy an owner that never
 * unsubscribed, which the event must notice by itself.
 */
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Event.h"
#include "platform/engine/core/GameObject.h"
#include "tests/engine/EngineTestSupport.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;

using Trace = std::vector<std::string>;

// A plain owner, as services and screens use.
struct Hud {
  std::string name;
  Trace* trace;
  void OnCoins(int n) { trace->push_back(fmt::format("{} coins {}", name, n)); }
  void OnLevel(int n) { trace->push_back(fmt::format("{} level {}", name, n)); }
};

TEST(EventTest, RemoveByOwnerAndMemberTakesAwayExactlyThatHandler) {
  Trace trace;
  Hud a{"a", &trace}, b{"b", &trace};
  Event<int> changed;
  changed.Add(&a, &Hud::OnCoins);
  changed.Add(&a, &Hud::OnLevel);
  changed.Add(&b, &Hud::OnCoins);

  changed.Remove(&a, &Hud::OnCoins);
  // b is an owner and OnLevel is a known member, but not as a pair, so matching on either half
  // alone would wrongly remove something.
  changed.Remove(&b, &Hud::OnLevel);  // never added: nothing goes
  changed.Raise(5);
  EXPECT_THAT(trace, ElementsAre("a level 5", "b coins 5"));
  EXPECT_EQ(changed.size(), 2u);
}

TEST(EventTest, HandlerAddedTwiceNeedsTwoRemovals) {
  Trace trace;
  Hud a{"a", &trace};
  Event<int> changed;
  changed.Add(&a, &Hud::OnCoins);
  changed.Add(&a, &Hud::OnCoins);
  // One Remove takes one of the two equal entries, which leaves a single call for Raise(1) and
  // none for Raise(2).
  changed.Remove(&a, &Hud::OnCoins);
  changed.Raise(1);
  changed.Remove(&a, &Hud::OnCoins);
  changed.Raise(2);
  EXPECT_THAT(trace, ElementsAre("a coins 1"));
  EXPECT_TRUE(changed.empty());
}

TEST(EventTest, KeyedHandlersAreRemovedByOwnerAndKey) {
  Trace trace;
  // These serve only as owner addresses; their values are not read.
  int owner = 0, other = 0;
  Event<> tapped;
  tapped.Add(&owner, "sound", [&] { trace.push_back("sound"); });
  tapped.Add(&owner, "haptic", [&] { trace.push_back("haptic"); });
  tapped.Add(&other, "sound", [&] { trace.push_back("other sound"); });
  tapped.Remove(&owner, "sound");
  tapped.Raise();
  EXPECT_THAT(trace, ElementsAre("haptic", "other sound"));
  // RemoveAll goes by owner alone, so the other owner's "sound" stays.
  tapped.RemoveAll(&owner);
  trace.clear();
  tapped.Raise();
  EXPECT_THAT(trace, ElementsAre("other sound"));
}

TEST(EventTest, ChangesMadeByHandlersWhileRaisedCountFromTheNextRaise) {
  Trace trace;
  Event<> raised;
  int self = 0, victim = 0, newcomer = 0;
  bool first = true;
  raised.Add(&self, "changer", [&] {
    trace.push_back("changer");
    // Keeps the changes to one raise, so a changer that wrongly survived would show as an extra
    // mark, not as another 50 newcomers.
    if (!first) return;
    first = false;
    raised.Remove(&victim, "victim");
    // Fifty additions are likely to make the storage grow while Raise is walking it, so the walk
    // must not depend on old addresses.
    for (int i = 0; i < 50; ++i)
      raised.Add(&newcomer, "newcomer", [&] { trace.push_back("newcomer"); });
    // The handler removes itself while running, so its captures have to stay alive until the call
    // returns.
    raised.Remove(&self, "changer");
  });
  raised.Add(&victim, "victim", [&] { trace.push_back("victim"); });

  raised.Raise();
  // The victim was already removed but still runs, because this raise works on the handlers
  // present when it began.
  EXPECT_THAT(trace, ElementsAre("changer", "victim"));
  trace.clear();
  raised.Raise();
  EXPECT_EQ(trace, Trace(50, "newcomer"));
}

// Subscribes in Awake and never unsubscribes, so cleaning up is left entirely to the event.
class Wallet : public Behaviour {
  KC_TYPE(Wallet)
  explicit Wallet(Event<int>* coins, Trace* trace) : coins_(coins), trace_(trace) {}
  void Awake() override {
    // No handle is passed here, yet this handler must end with the component as well.
    coins_->Add(this, &Wallet::OnCoins);
    // A keyed handler may name the object whose life bounds it.
    coins_->Add(
        this, "sparkle", [t = trace_](int) { t->push_back("sparkle"); }, handle());
  }
  void OnCoins(int n) { trace_->push_back(fmt::format("wallet {}", n)); }

 private:
  Event<int>* coins_;
  Trace* trace_;
};

TEST_F(EngineTest, EventSkipsAndDropsHandlersOfADestroyedOwner) {
  Event<int> coins;
  Hud hud{"hud", &trace};
  coins.Add(&hud, &Hud::OnCoins);
  GameObject* obj = Make("Wallet");
  obj->AddComponent<Wallet>(&coins, &trace);
  Frames(1);

  engine().Destroy(obj);
  coins.Raise(1);  // Destroy takes effect at the end of the frame
  Frames(1);
  coins.Raise(2);
  EXPECT_THAT(trace, ElementsAre("hud coins 1", "wallet 1", "sparkle", "hud coins 2"));
  // The size shows that both of the wallet's handlers were dropped from the list, not merely
  // passed over; the plain Hud owner stays.
  EXPECT_EQ(coins.size(), 1u);
}

}  // namespace
}  // namespace engine::testing
