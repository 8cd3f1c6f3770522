/*
 * Covers the facade as a whole: the repeating check that requests absent interstitial and rewarded
 * ads, the creation of the facade on first lookup, and its access by name through the registry and
 * through the sample buttons. The timing tests call ServerInitialized at time 0 and step to chosen
 * moments of game time, counting loads per format. With a fill of 0 each load fails, which leaves
 * the format free for the next check to request.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/services/Sample.h"
#include "platform/ads/AdTypes.h"
#include "platform/engine/ui/Text.h"
#include "tests/ads/AdsTestSupport.h"

namespace game::testing {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// RunTo stops at the frame nearest the target: the half frame in its test keeps rounding in the
// summed frame times from adding one more frame. It follows game time, so it needs a time scale
// above 0 to finish.
class FacadeTest : public AdsTest {
 protected:
  // Runs until `seconds` of game time after the start (ServerInitialized at time 0).
  void RunTo(double seconds) {
    while (Engine().time() + kFrame / 2 < seconds) Frames(1);
  }
  int Loads(ads::AdFormat f) { return Network().LoadsIssued(f); }
};

// With every fill failing, each check re-requests both formats: 20 s after start, then every 10.
TEST_F(FacadeTest, AvailabilityCheckRequestsWhatIsMissing20SecondsInThenEvery10) {
  auto* text = Engine().CreateGameObject("DebugText")->AddComponent<engine::Text>();
  Sdk().DebugText = text;
  // Status lines reach the text only while the debugger is on, so both are set before the start.
  Sdk().enableDebugger = true;
  Set("interstitial.fill", "0");
  Set("rewarded.fill", "0");
  Sdk().ServerInitialized();
  // The moments lie 0.1 s either side of 20, 30 and 40. The first load comes from the start
  // itself, so the count goes 1, then 2 after 20 s, 3 after 30 s and 4 after 40 s.
  const struct {
    double at;
    int loads;
  } checkpoints[] = {{19.9, 1}, {20.1, 2}, {29.9, 2}, {30.1, 3}, {39.9, 3}, {40.1, 4}};
  for (auto c : checkpoints) {
    RunTo(c.at);
    EXPECT_EQ(Loads(ads::AdFormat::Interstitial), c.loads) << "at " << c.at;
    EXPECT_EQ(Loads(ads::AdFormat::Rewarded), c.loads) << "at " << c.at;
  }
  EXPECT_THAT(text->text(), HasSubstr("TN>> Some Ads not loaded. Requesting to load\n"
                                      "TN>> Loading After Interval\n"));
  EXPECT_FALSE(Sdk().doLoadAds);
  // App-open ads and banners are not part of the check.
  EXPECT_EQ(Loads(ads::AdFormat::AppOpen), 1);
  EXPECT_EQ(Loads(ads::AdFormat::Banner), 0);
}

TEST_F(FacadeTest, AvailabilityCheckLeavesLoadedAdsAlone) {
  Sdk().ServerInitialized();
  RunTo(20.5);
  EXPECT_EQ(Loads(ads::AdFormat::Interstitial), 1);
  EXPECT_EQ(Loads(ads::AdFormat::Rewarded), 1);
  // A used-up rewarded ad is replaced by its close; a failed one waits for the next check.
  Set("rewarded.fill", "0");
  Sdk().ShowRewardedAd();
  ASSERT_TRUE(RunUntil([&] { return !Network().IsShowing(); }, kWatch + 1));
  RunFor(0.5);
  // Load 1 came from the start and load 2 from the close. The second one fails, so nothing is held
  // until the check at 30 s makes load 3.
  EXPECT_EQ(Loads(ads::AdFormat::Rewarded), 2);
  Set("rewarded.fill", "1");
  RunTo(29.9);
  EXPECT_FALSE(Sdk().isRewardAdLoaded());
  RunTo(30.5);
  EXPECT_EQ(Loads(ads::AdFormat::Rewarded), 3);
  EXPECT_TRUE(Sdk().isRewardAdLoaded());
  EXPECT_EQ(Loads(ads::AdFormat::Interstitial), 1);
}

TEST_F(FacadeTest, SecondStartDoesNotAddASecondCheck) {
  Set("interstitial.fill", "0");
  Sdk().ServerInitialized();
  Sdk().ServerInitialized();
  RunTo(20.5);
  // One load from the start and one from the check at 20 s; the second start adds to neither.
  EXPECT_EQ(Loads(ads::AdFormat::Interstitial), 2);
}

// Held by a game paused at 0 speed the check waits too: it runs in game time.
TEST_F(FacadeTest, AvailabilityCheckRunsInGameTime) {
  Set("interstitial.fill", "0");
  Sdk().ServerInitialized();
  RunTo(10);
  Engine().SetTimeScale(0);
  // RunFor and not RunTo, whose loop would not end while game time stands still. After this 25 s
  // have been run but just 10 s of game time, so the check at 20 s is not yet due.
  RunFor(15);
  EXPECT_EQ(Loads(ads::AdFormat::Interstitial), 1);
  Engine().SetTimeScale(1);
  RunTo(20.5);
  EXPECT_EQ(Loads(ads::AdFormat::Interstitial), 2);
}

TEST_F(FacadeTest, LookupThatHasToCreateTheFacadeGivesItAMediationAndKeepsIt) {
  TavrinSDK* sdk = GenericSingletonClass<TavrinSDK>::Instance();
  ASSERT_NE(sdk->adMediation.get(), nullptr);
  EXPECT_EQ(sdk->gameObject().scene(), &Engine().keptScene());
  EXPECT_THAT(InfoLines(), Contains(HasSubstr("no AdMediation on the object")));
  // The ids have to be in place before the start, because a format with an empty id makes no load.
  sdk->commonIds = TestIds();
  sdk->ServerInitialized();
  RunFor(1.5);
  EXPECT_TRUE(sdk->isRewardAdLoaded());
}

TEST_F(FacadeTest, LiveIdGettersReadTheRecord) {
  const DataCountainer ids = TestIds();
  EXPECT_EQ(Sdk().GetAdmobBannerId(), ids.bannerAdmobID);
  // The interstitial getter reads the priority id; the record has a separate name for it.
  EXPECT_EQ(Sdk().GetAdmobInterId(), ids.priority_interAdmobID);
  EXPECT_EQ(Sdk().GetAdmobRewardId(), ids.rewardAdmobID);
  EXPECT_EQ(Sdk().GetAdmobAppOpenId(), ids.appOpenAdmobID);
}

// What the driver's `call` and `print value` reach.
TEST_F(FacadeTest, OperationsAndFieldsAreReachableByName) {
  Start();
  engine::Value loaded;
  // Invoke returns an error text, so an empty string means success. Arguments go in as text, and a
  // result comes back through the last parameter.
  EXPECT_EQ(engine::Registry::Invoke(Sdk(), "isRewardAdLoaded", {}, &loaded), "");
  EXPECT_EQ(loaded, engine::Value(true));
  EXPECT_EQ(engine::Registry::Invoke(Sdk(), "EnableDebugger", {"true"}), "");
  EXPECT_TRUE(Sdk().enableDebugger);
  EXPECT_EQ(engine::Registry::Invoke(Sdk(), "ShowRewardedAd", {}), "");
  EXPECT_TRUE(Network().IsShowing());
  const engine::TypeInfo* type = engine::Registry::Find("TavrinSDK");
  ASSERT_NE(type, nullptr);
  // A dotted path reaches a field inside the nested id record.
  const engine::FieldInfo* id = type->FindField("commonIds.rewardAdmobID");
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(id->read(Sdk()), engine::Value(TestIds().rewardAdmobID));
}

TEST_F(FacadeTest, SampleButtonsReachTheFacade) {
  Start();
  auto* sample = Engine().CreateGameObject("Buttons")->AddComponent<Sample>();
  // The facade's ShowMREC moves just a flag, yet this button puts a banner on screen, so it is not
  // a plain pass-through to the call of the same name.
  sample->ShowMrec();
  ASSERT_TRUE(RunUntil([&] { return Network().bannersOnScreen() == 1; }, 1));
  sample->HideMrec();
  EXPECT_EQ(Network().bannersOnScreen(), 0);
  sample->RequestInter();
  EXPECT_THAT(InfoLines(), Contains("AdMob Mediation AdServices (AdMediation)"));
  sample->ShowReward();
  EXPECT_TRUE(Network().IsShowing());
}

}  // namespace
}  // namespace game::testing
