// A scripted run through the services as a player's session meets them: the analytics logger and
// the ad facade start, a rewarded ad is loaded, watched to its end and pays once.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/DriverCommands.h"
#include "app/ScriptDriver.h"
#include "game/services/AdMediation.h"
#include "game/services/FirebaseManager.h"
#include "game/services/GenericSingletonClass.h"
#include "game/services/TaskHandler.h"
#include "game/services/TavrinSDK.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/storage/Prefs.h"

namespace {

// A screen that offers a reward: its handler is on the facade's reward event while it is active.
class RewardCounter : public engine::Behaviour {
  KC_TYPE(RewardCounter)
  void OnEnable() override {
    // Joining and leaving pass the same object and method, so OnDisable takes off the handler
    // added here.
    game::GenericSingletonClass<game::TavrinSDK>::Instance()->OnRewardAdReward.Add(this, &RewardCounter::Paid);
  }
  void OnDisable() override {
    // The lookup can come back null, as when the services are gone before this object; then there
    // is no event left to leave.
    if (auto* sdk = engine::Engine::Current().FindObjectOfType<game::TavrinSDK>())
      sdk->OnRewardAdReward.Remove(this, &RewardCounter::Paid);
  }
  // Counts calls rather than setting a flag, so a second payment for one ad would show as 2.
  void Paid() { ++rewards; }
  static void Describe(engine::TypeBuilder<RewardCounter>& t) { t.Field("rewards", &RewardCounter::rewards); }
  int rewards = 0;
};

// The shop comes after the services, because its OnEnable asks for the TavrinSDK component.
void BuildServices(engine::Scene&) {
  engine::Engine& e = engine::Engine::Current();
  engine::GameObject* services = e.CreateGameObject("Services");
  services->AddComponent<game::AdMediation>();
  services->AddComponent<game::TavrinSDK>();
  services->AddComponent<game::TaskHandler>();
  e.CreateGameObject("Analytics")->AddComponent<game::FirebaseManager>();
  e.CreateGameObject("Shop")->AddComponent<RewardCounter>();
}

TEST(ServicesScenario, ARewardedAdWatchedToItsEndPaysOnce) {
  engine::Prefs::Install(nullptr);
  // The task list is static and outlives any one engine, so it is emptied before this run's engine
  // exists.
  game::TaskHandler::tasks.clear();
  engine::Engine engine;
  engine.RegisterScene("Services", 0, BuildServices);
  engine.LoadScene("Services");
  std::ostringstream out;
  app::ScriptDriver driver(engine, 1.0 / 60.0, out);
  app::AddPlatformCommands(driver);
  // The ad runs 3 seconds from ShowRewardedAd. The first print comes 1 second in and expects 0,
  // the second at 4 seconds expects 1, and the third at 6 seconds expects 1 still.
  std::istringstream script(R"(
ads latency 0.2
ads watchSeconds 3
call FirebaseManager.InstantiateFirebase
call TavrinSDK.ServerInitialized
wait 2
call TavrinSDK.LoadRewardedAd
wait 1
call TavrinSDK.ShowRewardedAd
wait 1
print value RewardCounter.rewards
wait 3
print value RewardCounter.rewards
wait 2
print value RewardCounter.rewards
print events
)");
  // A run that stopped early would leave prints missing, so nothing below is read unless the whole
  // script played.
  ASSERT_EQ(driver.Run(script, "services.script"), 0);
  std::istringstream lines(out.str());
  // Each print command writes one line, so the lines are read in script order: three values, then
  // the events.
  std::string during, after, later, events;
  std::getline(lines, during);
  std::getline(lines, after);
  std::getline(lines, later);
  std::getline(lines, events);
  EXPECT_EQ(during, "{\"value\":0}") << "nothing is paid before the ad has played to its end";
  EXPECT_EQ(after, "{\"value\":1}");
  EXPECT_EQ(later, "{\"value\":1}") << "one watched ad pays once";
  EXPECT_NE(events.find("\"Ads_RewardedGranted\""), std::string::npos) << events;
  // The first and last places found are the same only when the event was logged once; the check
  // before it rules out both being npos.
  EXPECT_EQ(events.find("Ads_RewardedGranted"), events.rfind("Ads_RewardedGranted")) << events;
}

}  // namespace
