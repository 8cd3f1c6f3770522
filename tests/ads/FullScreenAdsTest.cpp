/*
 * Takes interstitial, rewarded and rewarded interstitial ads through load, show, reward, close and
 * reload by way of the facade. A requested flag keeps a second load from starting while one is
 * pending, and a loaded state tells whether a show can work; the tests check how both end up after
 * success, a failed load, a failed show and expiry. Settings such as fill and showError go in
 * before the load or show they are to affect. Payments are observed through RewardScreen
 * components, and an ad plays to its end only as frames are run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ads/AdTypes.h"
#include "platform/ads/MobileAds.h"
#include "tests/ads/AdsTestSupport.h"

namespace game::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class FullScreenTest : public AdsTest {
 protected:
  // Adds a listener for rewards that counts its payments in `paid`. A test that does not call this
  // has no listener, and then a reward grants nothing.
  RewardScreen* Screen(const char* name = "Screen") {
    return Engine().CreateGameObject(name)->AddComponent<RewardScreen>();
  }
  bool Showing() { return Network().IsShowing(); }
  // Waits one second longer than a full watch, so an ad left to play out has time to close; false
  // means it is still up.
  bool WaitClosed() {
    return RunUntil([&] { return !Showing(); }, kWatch + 1);
  }
};

// ------------------------------------------------------------------ interstitial

TEST_F(FullScreenTest, InterstitialShowsPausedAndReloadsAtOnceWhenClosed) {
  Start();
  ASSERT_TRUE(Mediation().IsPriorityIntersitialLoadedAdmob);
  size_t mark = AdEvents().size();
  Sdk().ShowInterstitial();
  EXPECT_TRUE(Showing());
  // The game stands still while the ad is up, and the close has to restore the scale to 1.
  EXPECT_EQ(Engine().timeScale(), 0);
  EXPECT_THAT(Status(), Contains("Priority Admob interstitial shown"));

  ASSERT_TRUE(WaitClosed());
  EXPECT_EQ(Engine().timeScale(), 1);
  // The closing request is part of the close itself, so it is already in the list although the new
  // ad has not arrived.
  EXPECT_THAT(EventsSince(mark),
              ElementsAre("Ads_PriorityInterShow", "Ads_PriorityInterOpen", "Ads_PriorityInterPaid",
                          "Ads_PriorityInterRequested"));
  EXPECT_THAT(Status(), Contains("Priority Interstitial Impression Recorded"));
  EXPECT_THAT(Status(), Contains("Priority Interstitial Closed"));
  // Requested but not loaded is the state between the close and the answer to the reload.
  EXPECT_TRUE(Flag("isPriorityIntersitialRequested"));
  EXPECT_FALSE(Mediation().IsPriorityIntersitialLoadedAdmob);
  EXPECT_TRUE(RunUntil([&] { return Mediation().IsPriorityIntersitialLoadedAdmob; }, 1));
}

TEST_F(FullScreenTest, InterstitialShowWithNothingLoadedStartsALoadAndTheNextShowShowsIt) {
  Set("interstitial.fill", "0");
  Start();
  // A failed load has to clear this flag. If it stayed up, the show below could not start a new
  // load.
  EXPECT_FALSE(Flag("isPriorityIntersitialRequested"));
  EXPECT_THAT(Status(),
              Contains(HasSubstr("Priority Interstitial ad failed to load an ad with error : ")));
  Set("interstitial.fill", "1");
  int before = Network().LoadsIssued(ads::AdFormat::Interstitial);
  // With nothing loaded, the call turns into a load request and shows nothing. The ad is not shown
  // by itself when it arrives; that takes the second call.
  Sdk().ShowInterstitial();
  EXPECT_FALSE(Showing());
  RunFor(0.5);
  EXPECT_EQ(Network().LoadsIssued(ads::AdFormat::Interstitial), before + 1);
  ASSERT_TRUE(Mediation().IsPriorityIntersitialLoadedAdmob);
  Sdk().ShowInterstitial();
  EXPECT_TRUE(Showing());
}

TEST_F(FullScreenTest, InterstitialThatFailsToShowIsDroppedWithoutAReload) {
  Set("interstitial.showError", "Video renderer lost");
  Start();
  // Taken after the start, so the comparison at the end catches a reload caused by the failed
  // show.
  int loads = Network().LoadsIssued(ads::AdFormat::Interstitial);
  size_t mark = AdEvents().size();
  Sdk().ShowInterstitial();
  RunFor(0.5);
  EXPECT_FALSE(Showing());
  EXPECT_EQ(Engine().timeScale(), 1);
  EXPECT_THAT(EventsSince(mark), ElementsAre("Ads_PriorityInterShow", "Ads_PriorityInterFailed"));
  EXPECT_THAT(Status(), Contains("Priority Interstitial Failed"));
  // Both flags and the ad itself are gone, so the format is free and the next show with nothing
  // loaded can start a load. A rewarded ad differs here: it reloads at once after a failed show.
  EXPECT_FALSE(Flag("isPriorityIntersitialRequested"));
  EXPECT_FALSE(Mediation().IsPriorityIntersitialLoadedAdmob);
  EXPECT_FALSE(Flag("priority_interstitialAd"));
  EXPECT_EQ(Network().LoadsIssued(ads::AdFormat::Interstitial), loads);
}

TEST_F(FullScreenTest, InterstitialTheSdkWillNoLongerShowIsRefusedAndBothFlagsClear) {
  // The start runs long enough for the ad to load and then outlive its 0.5 s. The loaded flag does
  // not notice the expiry, which comes to light at the show.
  Set("interstitial.expireSeconds", "0.5");
  Start();
  ASSERT_TRUE(Mediation().IsPriorityIntersitialLoadedAdmob);
  int loads = Network().LoadsIssued(ads::AdFormat::Interstitial);
  Sdk().ShowInterstitial();
  EXPECT_FALSE(Showing());
  // Written straight to the log, not as a status line.
  EXPECT_THAT(InfoLines(), Contains("Priority Inter AD cannot be loaded"));
  EXPECT_THAT(Status(), Not(Contains("Priority Inter AD cannot be loaded")));
  EXPECT_FALSE(Flag("isPriorityIntersitialRequested"));
  EXPECT_FALSE(Mediation().IsPriorityIntersitialLoadedAdmob);
  // Gives a reload time to reach the network, so the unchanged count means that the refusal starts
  // none.
  RunFor(0.5);
  EXPECT_EQ(Network().LoadsIssued(ads::AdFormat::Interstitial), loads);
}

// One row per format. The member pointer lets the same test body empty a different id in each row,
// and PrintTo makes a failure name the row instead of dumping its bytes.
struct EmptyIdCase {
  const char* name;
  std::string DataCountainer::*liveId;
  ads::AdFormat format;
  const char* requestedEvent;
  const char* requestedFlag;
  friend void PrintTo(const EmptyIdCase& c, std::ostream* os) { *os << c.name; }
};

class EmptyLiveIdTest : public FullScreenTest, public ::testing::WithParamInterface<EmptyIdCase> {};

// Even a development build, which would load the test unit, makes no load.
TEST_P(EmptyLiveIdTest, FormatNeverLoadsAndStaysRequested) {
  const EmptyIdCase& c = GetParam();
  // Emptied before the start, so that the load made by the start already meets the empty id. The
  // calls after it try again by the routes a game would use.
  Sdk().commonIds.*c.liveId = "";
  Start();
  Sdk().LoadRewardedAd();
  Sdk().ShowInterstitial();
  RunFor(0.5);
  EXPECT_EQ(Network().LoadsIssued(c.format), 0);
  EXPECT_EQ(Count(AdEvents(), c.requestedEvent), 0u);
  // The flag goes up although no load or event follows, so by itself it does not prove that a load
  // is under way.
  EXPECT_TRUE(Flag(c.requestedFlag));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, EmptyLiveIdTest,
    ::testing::Values(EmptyIdCase{"Interstitial", &DataCountainer::priority_interAdmobID,
                                  ads::AdFormat::Interstitial, "Ads_PriorityInterRequested",
                                  "isPriorityIntersitialRequested"},
                      EmptyIdCase{"Rewarded", &DataCountainer::rewardAdmobID,
                                  ads::AdFormat::Rewarded, "Ads_RewardedRequested",
                                  "isRewardedAdRequested"}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ rewarded

TEST_F(FullScreenTest, RewardedAdPaysOnceWhenWatchedThenReloadsAtOnce) {
  RewardScreen* screen = Screen();
  Start();
  ASSERT_TRUE(Sdk().isRewardAdLoaded());
  size_t mark = AdEvents().size();
  Sdk().ShowRewardedAd();
  ASSERT_TRUE(Showing());
  // Halfway through the ad nothing may have been paid yet.
  RunFor(kWatch / 2);
  EXPECT_EQ(screen->paid, 0);
  ASSERT_TRUE(WaitClosed());
  EXPECT_EQ(screen->paid, 1);
  EXPECT_THAT(Status(), Contains("Reward Granted"));
  // The grant comes before the close. The close asks for the next ad before it logs its own event,
  // hence Requested ahead of Closed.
  EXPECT_THAT(EventsSince(mark),
              ElementsAre("Ads_RewardedOpened", "Ads_RewardedPaid", "Ads_RewardedGranted",
                          "Ads_RewardedRequested", "Ads_RewardedClosed"));
  // Closed: a new load is under way and the facade says no ad until it answers.
  EXPECT_FALSE(Sdk().isRewardAdLoaded());
  EXPECT_TRUE(Flag("isRewardedAdRequested"));
  // The success mark is cleared after the grant, so it cannot carry over to the next ad.
  EXPECT_FALSE(Flag("isRewardSuccess"));
  ASSERT_TRUE(RunUntil([&] { return Sdk().isRewardAdLoaded(); }, 1));
  // Runs on after the new ad has loaded, to catch a second payment for the same watch.
  RunFor(1);
  EXPECT_EQ(screen->paid, 1);
}

TEST_F(FullScreenTest, EveryRegisteredHandlerRunsForOneReward) {
  RewardScreen* menu = Screen("Menu");
  RewardScreen* shop = Screen("Shop");
  Start();
  Sdk().ShowRewardedAd();
  ASSERT_TRUE(WaitClosed());
  EXPECT_EQ(menu->paid, 1);
  EXPECT_EQ(shop->paid, 1);
}

TEST_F(FullScreenTest, InactiveScreenIsNotPaid) {
  RewardScreen* menu = Screen("Menu");
  RewardScreen* shop = Screen("Shop");
  // Switching the object off is enough to leave its screen out; the same reward still pays the
  // active one.
  shop->gameObject().SetActive(false);
  Start();
  Sdk().ShowRewardedAd();
  ASSERT_TRUE(WaitClosed());
  EXPECT_EQ(menu->paid, 1);
  EXPECT_EQ(shop->paid, 0);
}

TEST_F(FullScreenTest, RewardWithNoListenerGrantsNothingButTheCloseStillReloads) {
  Start();
  size_t mark = AdEvents().size();
  Sdk().ShowRewardedAd();
  ASSERT_TRUE(WaitClosed());
  auto events = EventsSince(mark);
  // The granted event depends on a listener, so it tells that a reward was handed over, not merely
  // that an ad was watched to the end.
  EXPECT_EQ(Count(events, "Ads_RewardedGranted"), 0u);
  EXPECT_THAT(Status(), Not(Contains("Reward Granted")));
  EXPECT_EQ(Count(events, "Ads_RewardedRequested"), 1u);
  EXPECT_EQ(Count(events, "Ads_RewardedClosed"), 1u);
}

struct EarlyClose {
  const char* name;
  // Runs once the ad is up and either closes it or arranges its early close. The lambdas below are
  // not members of the fixture, so whatever they call on it has to be public.
  std::function<void(FullScreenTest&)> close;
  friend void PrintTo(const EarlyClose& c, std::ostream* os) { *os << c.name; }
};

class EarlyCloseTest : public FullScreenTest, public ::testing::WithParamInterface<EarlyClose> {};

TEST_P(EarlyCloseTest, RewardedAdClosedBeforeItsEndPaysNothing) {
  RewardScreen* screen = Screen();
  Start();
  size_t mark = AdEvents().size();
  Sdk().ShowRewardedAd();
  ASSERT_TRUE(Showing());
  GetParam().close(*this);
  ASSERT_TRUE(WaitClosed());
  // Another full watch after the close, so a reward timed for the ad's normal end would still be
  // caught.
  RunFor(kWatch);
  EXPECT_EQ(screen->paid, 0);
  auto events = EventsSince(mark);
  EXPECT_EQ(Count(events, "Ads_RewardedGranted"), 0u);
  EXPECT_EQ(Count(events, "Ads_RewardedClosed"), 1u);
  EXPECT_EQ(Engine().timeScale(), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, EarlyCloseTest,
                         ::testing::Values(EarlyClose{"PlayerPressesClose",
                                                      [](FullScreenTest& t) {
                                                        // Half a second short of the reward. CloseShowingAd
                                                        // returning true confirms that an ad was up to be
                                                        // closed.
                                                        t.RunFor(kWatch - 0.5);
                                                        EXPECT_TRUE(ads::CloseShowingAd());
                                                      }},
                                           EarlyClose{"SettingClosesItEarly",
                                                      [](FullScreenTest& t) {
                                                        // Changed while the ad is already up, so the setting
                                                        // has to act on the current show. It ends the ad 0.1
                                                        // s before its full length.
                                                        t.Set("rewarded.closeAfter",
                                                              std::to_string(kWatch - 0.1));
                                                      }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FullScreenTest, RewardedAdThatFailsToShowReloadsAndPaysNothing) {
  RewardScreen* screen = Screen();
  Set("rewarded.showError", "Activity destroyed");
  Start();
  size_t mark = AdEvents().size();
  Sdk().ShowRewardedAd();
  // Kept short: long enough for the failure to be reported, while the reload it starts is still
  // pending when the flag is checked below.
  RunFor(0.05);
  EXPECT_FALSE(Showing());
  // As with a close, the reload is requested before the failure event is logged.
  EXPECT_THAT(EventsSince(mark), ElementsAre("Ads_RewardedRequested", "Ads_RewardedFailed"));
  EXPECT_THAT(Status(), Contains("Rewarded Failed"));
  EXPECT_TRUE(Flag("isRewardedAdRequested"));
  EXPECT_TRUE(RunUntil([&] { return Sdk().isRewardAdLoaded(); }, 1));
  EXPECT_EQ(screen->paid, 0);
}

TEST_F(FullScreenTest, FailedRewardedLoadIsRequestedAgainByTheNextLoadRewardedAd) {
  Set("rewarded.fill", "0");
  Start();
  // The failure clears the flag, which lets the later call through. The first of the two calls
  // then raises it again and the second stops there.
  EXPECT_FALSE(Flag("isRewardedAdRequested"));
  EXPECT_THAT(Status(), Contains(HasSubstr("Rewarded ad failed to load an ad with error : ")));
  Set("rewarded.fill", "1");
  size_t mark = AdEvents().size();
  int loads = Network().LoadsIssued(ads::AdFormat::Rewarded);
  // Twice in one frame: one load, one event.
  Sdk().LoadRewardedAd();
  Sdk().LoadRewardedAd();
  RunFor(0.5);
  EXPECT_EQ(Network().LoadsIssued(ads::AdFormat::Rewarded), loads + 1);
  EXPECT_THAT(EventsSince(mark), ElementsAre("Ads_RewardedRequested"));
  EXPECT_TRUE(Sdk().isRewardAdLoaded());
}

// A load asked for before the mediation's Init used to mark the format requested and stop on the
// unbound unit id, which blocked it for the whole run.
TEST_F(FullScreenTest, ALoadBeforeInitIsDroppedAndBlocksNothing) {
  Sdk().LoadRewardedAd();
  Sdk().ShowInterstitial();  // nothing loaded: asks for a load
  Sdk().LoadRewardedInterstitialAd();
  RunFor(0.5);
  // Had one of these stayed up, that format's later loads would be turned away, including the ones
  // the start makes itself.
  for (const char* flag :
       {"isRewardedAdRequested", "isPriorityIntersitialRequested", "isRewardedInterRequested"})
    EXPECT_FALSE(Flag(flag)) << flag;
  EXPECT_EQ(Network().LoadsIssued(ads::AdFormat::Rewarded), 0);
  Start();
  EXPECT_TRUE(Sdk().isRewardAdLoaded());
  Sdk().ShowRewardedAd();
  ASSERT_TRUE(WaitClosed());
  RunFor(0.5);
  EXPECT_TRUE(Sdk().isRewardAdLoaded()) << "rewarded ads go on loading";
}

TEST_F(FullScreenTest, LoadRewardedAdWhileLoadedOrLoadingDoesNothing) {
  Start();
  ASSERT_TRUE(Sdk().isRewardAdLoaded());
  int loads = Network().LoadsIssued(ads::AdFormat::Rewarded);
  Sdk().LoadRewardedAd();  // loaded
  RunFor(0.2);
  EXPECT_EQ(Network().LoadsIssued(ads::AdFormat::Rewarded), loads);

  Sdk().ShowRewardedAd();
  ASSERT_TRUE(WaitClosed());  // the close starts a load
  Sdk().LoadRewardedAd();     // loading
  RunFor(0.5);
  // The one extra load is the one started by the close; the call made while it was pending adds
  // nothing.
  EXPECT_EQ(Network().LoadsIssued(ads::AdFormat::Rewarded), loads + 1);
}

TEST_F(FullScreenTest, ShowRewardedAdWithNothingLoadedDoesNothing) {
  RewardScreen* screen = Screen();
  Set("rewarded.fill", "0");
  Start();
  size_t mark = AdEvents().size();
  Sdk().ShowRewardedAd();
  // Longer than a full watch, so an ad that appeared late would have been shown and paid by now.
  // Unlike ShowInterstitial, this call does not start a load when nothing is held, hence the empty
  // event list.
  RunFor(kWatch + 0.5);
  EXPECT_FALSE(Showing());
  EXPECT_THAT(EventsSince(mark), IsEmpty());
  EXPECT_EQ(screen->paid, 0);
}

// A loaded ad that expired unseen must not count as loaded: the wait dialog would show nothing
// and no check would ever replace it.
TEST_F(FullScreenTest, ExpiredRewardedAdIsReplacedInsteadOfCountingAsLoaded) {
  RewardScreen* screen = Screen();
  Set("rewarded.expireSeconds", "0.5");
  Start();
  // The ad object is held, and it is still held after its expiry, so holding it is not enough to
  // call it loaded.
  ASSERT_TRUE(Flag("rewardedAd"));
  RunFor(0.6);  // past its expiry
  int loads = Network().LoadsIssued(ads::AdFormat::Rewarded);
  // This query has a side effect: on finding the ad expired it answers false and also starts a
  // replacement load, which is the extra one counted below.
  EXPECT_FALSE(Sdk().isRewardAdLoaded());
  RunFor(0.05);
  EXPECT_EQ(Network().LoadsIssued(ads::AdFormat::Rewarded), loads + 1);
  // Changed before the replacement arrives, so that it does not expire in its turn.
  Set("rewarded.expireSeconds", "never");
  ASSERT_TRUE(RunUntil([&] { return Sdk().isRewardAdLoaded(); }, 1));
  Sdk().ShowRewardedAd();
  ASSERT_TRUE(WaitClosed());
  EXPECT_EQ(screen->paid, 1);
}

// ------------------------------------------------------------------ rewarded interstitial

TEST_F(FullScreenTest, RewardedInterstitialLoadFailureLetsTheNextRequestLoad) {
  Set("rewardedInterstitial.fill", "0");
  Start();
  Sdk().LoadRewardedInterstitialAd();
  RunFor(0.5);
  EXPECT_THAT(Status(), Contains("Rewarded intersitial ad failed to load with error: No fill."));
  EXPECT_THAT(Status(), Contains("Rewarded interstitial ad has failed to present."));
  EXPECT_FALSE(Flag("isRewardedInterRequested"));
  EXPECT_FALSE(Sdk().IsRewardedInterstitialLoaded());

  Set("rewardedInterstitial.fill", "1");
  Sdk().LoadRewardedInterstitialAd();
  RunFor(0.5);
  EXPECT_TRUE(Sdk().IsRewardedInterstitialLoaded());
  // One failed load and one good one, both asked for here: the start makes no load for this
  // format.
  EXPECT_EQ(Network().LoadsIssued(ads::AdFormat::RewardedInterstitial), 2);
}

TEST_F(FullScreenTest, RewardedInterstitialPaysThroughTheRewardEvent) {
  RewardScreen* screen = Screen();
  Start();
  // Shown before a load was asked for, the call just reports that no ad is ready.
  Sdk().ShowRewardedInterstitialAd();
  EXPECT_THAT(Status(), Contains("Rewarded Interstitial ad is not ready yet."));
  Sdk().LoadRewardedInterstitialAd();
  ASSERT_TRUE(RunUntil([&] { return Sdk().IsRewardedInterstitialLoaded(); }, 1));
  Sdk().ShowRewardedInterstitialAd();
  ASSERT_TRUE(WaitClosed());
  EXPECT_EQ(screen->paid, 1);
  EXPECT_THAT(Status(), Contains("User win reward"));
  EXPECT_FALSE(Sdk().IsRewardedInterstitialLoaded());
  // Nothing is loaded or requested after the close: this format does not reload by itself, so the
  // next ad needs another explicit load call.
  EXPECT_FALSE(Flag("isRewardedInterRequested"));
}

// Closed before its reward, the ad is used up all the same; the format must be free to load.
TEST_F(FullScreenTest, RewardedInterstitialClosedEarlyCanBeLoadedAgain) {
  RewardScreen* screen = Screen();
  Start();
  Sdk().LoadRewardedInterstitialAd();
  ASSERT_TRUE(RunUntil([&] { return Sdk().IsRewardedInterstitialLoaded(); }, 1));
  Sdk().ShowRewardedInterstitialAd();
  // Closed right after it opens, well short of the reward. The flags have to be cleared by the
  // close and not by the reward, or the load below would be turned away.
  ASSERT_TRUE(ads::CloseShowingAd());
  RunFor(0.1);
  EXPECT_EQ(screen->paid, 0);
  EXPECT_FALSE(Sdk().IsRewardedInterstitialLoaded());
  Sdk().LoadRewardedInterstitialAd();
  EXPECT_TRUE(RunUntil([&] { return Sdk().IsRewardedInterstitialLoaded(); }, 1));
}

}  // namespace
}  // namespace game::testing
