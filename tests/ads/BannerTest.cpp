/*
 * Drives the banner through the facade and compares three views of the outcome: the ordered ad
 * events, the flags, and the network's counts of loads and of banners on screen. A test notes the
 * length of the event list as a mark, acts, and then reads the events added since. The request is
 * made inside the show call but its answer arrives as frames run, so state is checked both before
 * and after RunUntil or RunFor. The fixture starts the services in its constructor, so test bodies
 * begin with the facade running.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ads/AdTypes.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "tests/ads/AdsTestSupport.h"

namespace game::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

class BannerTest : public AdsTest {
 protected:
  BannerTest() { Start(); }
  // Reads a position field as an int; std::get throws if the field holds something other than an
  // int64_t.
  int Position(std::string_view field) { return static_cast<int>(std::get<int64_t>(Field(field))); }
};

TEST_F(BannerTest, FirstShowRequestsAtTheTopAndTheLoadedBannerCountsAsShown) {
  size_t mark = AdEvents().size();
  Sdk().ShowBanner();
  // ElementsAre fixes both the order and the full list. The destroy event comes first even though
  // no banner has been shown yet, because a show that requests clears the old view beforehand.
  EXPECT_THAT(EventsSince(mark),
              ElementsAre("Ads_BannerDestroyed", "Ads_BannerRequested", "Ads_BannerShowCalled"));
  EXPECT_TRUE(Flag("isRequestedBannerAdmob"));
  // No frame has run since the call, so the request is out but unanswered.
  EXPECT_FALSE(Mediation().IsBannerLoadedAdmob);

  ASSERT_TRUE(RunUntil([&] { return Mediation().IsBannerLoadedAdmob; }, 1));
  EXPECT_TRUE(Mediation().isBannerAdmobShowed);
  EXPECT_EQ(Network().bannersOnScreen(), 1);
  EXPECT_EQ(Position("LoadedBannerPosition"), 0);
  EXPECT_EQ(std::get<std::string>(Field("AdSizeBanner")), "320x50");
  EXPECT_THAT(Status(), Contains("banner loaded"));
  auto events = EventsSince(mark);
  EXPECT_EQ(Count(events, "Ads_BannerLoaded"), 1u);
  EXPECT_EQ(Count(events, "Ads_BannerPaidEvent"), 1u);
  EXPECT_THAT(Status(), Contains("Banner ad received a paid event. (currency: USD, value: 200"));
}

// The hide arrives while the load is still pending, so it has to be remembered and applied when
// the view loads.
TEST_F(BannerTest, HideBeforeTheLoadHidesTheBannerAsSoonAsItLoads) {
  Sdk().ShowBanner();
  Sdk().HideBanner();
  EXPECT_THAT(InfoLines(), Contains("adMediation.isBannerAdmobShowed False"));
  size_t mark = AdEvents().size();
  ASSERT_TRUE(RunUntil([&] { return Mediation().IsBannerLoadedAdmob; }, 1));
  // The mark was taken after HideBanner returned, so this hide event comes from the load being
  // answered: the view is hidden first and reported as loaded second.
  EXPECT_THAT(EventsSince(mark), ElementsAre("Ads_BannerHideCalled", "Ads_BannerLoaded"));
  EXPECT_FALSE(Mediation().isBannerAdmobShowed);
  EXPECT_TRUE(Mediation().BannerHideCalled);
  EXPECT_EQ(Network().bannersOnScreen(), 0);

  // Shown again at the same place: the loaded view comes back, with no new request; being seen
  // for the first time, it is paid for now.
  mark = AdEvents().size();
  Sdk().ShowBanner();
  EXPECT_THAT(EventsSince(mark), ElementsAre("Ads_BannerPaidEvent", "Ads_BannerShowCalled"));
  EXPECT_TRUE(Mediation().isBannerAdmobShowed);
  EXPECT_EQ(Network().bannersOnScreen(), 1);
  // Still the one load from the first show, so hiding kept the view rather than destroying it.
  EXPECT_EQ(Network().LoadsIssued(ads::AdFormat::Banner), 1);
}

TEST_F(BannerTest, TopThenBottomRebuildsTheViewAtTheBottomLeft) {
  Sdk().ShowBanner();
  ASSERT_TRUE(RunUntil([&] { return Mediation().IsBannerLoadedAdmob; }, 1));
  size_t mark = AdEvents().size();
  Sdk().ShowBannerBottom();
  EXPECT_THAT(EventsSince(mark),
              ElementsAre("Ads_BannerDestroyed", "Ads_BannerRequested", "Ads_BannerShowCalled"));
  EXPECT_EQ(Network().bannersOnScreen(), 0);  // the top one is gone at once
  // The position is recorded by the request itself: it reads 4 here, against 0 for the top, before
  // the new view has loaded.
  EXPECT_EQ(Position("LoadedBannerPosition"), 4);
  // The rebuild has to clear the loaded flag. Left over from the top banner, it could end this
  // wait before the bottom view is up.
  ASSERT_TRUE(RunUntil([&] { return Mediation().IsBannerLoadedAdmob; }, 1));
  EXPECT_EQ(Network().bannersOnScreen(), 1);
  EXPECT_EQ(Network().LoadsIssued(ads::AdFormat::Banner), 2);
  // Exactly one set of handlers on the new view.
  EXPECT_EQ(Count(EventsSince(mark), "Ads_BannerLoaded"), 1u);
}

TEST_F(BannerTest, TwoRebuildsInOneFrameLoadTheNewestViewOnce) {
  Sdk().ShowBanner();
  Sdk().HideBanner();
  Sdk().ShowBannerBottom();  // nothing loaded yet: destroy and request again, same frame
  size_t mark = AdEvents().size();
  RunFor(0.5);
  // Two requests were made but no frame ran between them, so the first view was replaced before
  // its load reached the network.
  EXPECT_EQ(Network().LoadsIssued(ads::AdFormat::Banner), 1);
  EXPECT_EQ(Count(EventsSince(mark), "Ads_BannerLoaded"), 1u);
  EXPECT_EQ(Network().bannersOnScreen(), 1);
}

// With no unit id the show still clears the old view and logs its call, but stops before the
// request. The second pass gives the same events as the first, so a stopped show leaves nothing
// behind that changes the next one.
TEST_F(BannerTest, EmptyLiveIdNeverRequestsAndShowsNothing) {
  Sdk().commonIds.bannerAdmobID.clear();
  size_t mark = AdEvents().size();
  // The status check below lists every line exactly, so the lines written during the start have to
  // go first.
  ClearLog();
  for (int i = 0; i < 2; ++i) {
    Sdk().ShowBanner();
    RunFor(0.3);
  }
  EXPECT_THAT(EventsSince(mark), ElementsAre("Ads_BannerDestroyed", "Ads_BannerShowCalled",
                                             "Ads_BannerDestroyed", "Ads_BannerShowCalled"));
  EXPECT_THAT(Status(), ElementsAre("Banner Destroyed", "Creating banner view", "Banner Destroyed",
                                    "Creating banner view"));
  EXPECT_EQ(Network().LoadsIssued(ads::AdFormat::Banner), 0);
  EXPECT_FALSE(Mediation().isBannerAdmobShowed);
}

TEST_F(BannerTest, HideWithNoViewOnlyReports) {
  size_t mark = AdEvents().size();
  Sdk().HideBanner();
  EXPECT_THAT(EventsSince(mark), ElementsAre("Ads_BannerHideCalled"));
  // Hiding must not create a view just to hide it.
  EXPECT_FALSE(Flag("bannerView"));
}

TEST_F(BannerTest, FailedLoadLeavesNoBannerAndTheNextShowAsksAgain) {
  Set("banner.fill", "0");
  Sdk().ShowBanner();
  size_t mark = AdEvents().size();
  RunFor(0.5);
  // The show's own events lie before the mark. The destroy event here belongs to the failure,
  // which drops the view before reporting the error.
  EXPECT_THAT(EventsSince(mark), ElementsAre("Ads_BannerDestroyed", "Ads_BannerFailedToLoad"));
  EXPECT_THAT(Status(), Contains("Banner ad failed to load with error: No fill."));
  // With the request flag cleared, the next show is free to ask again; that is what the second
  // half relies on.
  EXPECT_FALSE(Flag("isRequestedBannerAdmob"));
  EXPECT_FALSE(Mediation().IsBannerLoadedAdmob);

  Set("banner.fill", "1");
  Sdk().ShowBanner();
  ASSERT_TRUE(RunUntil([&] { return Mediation().IsBannerLoadedAdmob; }, 1));
  EXPECT_EQ(Network().bannersOnScreen(), 1);
}

TEST_F(BannerTest, MrecOperationsOnlyMoveTheirFlag) {
  Sdk().ShowBanner();
  RunFor(0.5);
  size_t mark = AdEvents().size();
  // Counts the whole list of loads rather than one format's, so a load of another format would
  // show up too.
  size_t issued = Network().issuedLoads().size();
  Sdk().HideMREC();
  EXPECT_TRUE(Mediation().MrecHideCalled);
  Sdk().ShowMREC();
  EXPECT_FALSE(Mediation().MrecHideCalled);
  EXPECT_THAT(EventsSince(mark), IsEmpty());
  EXPECT_EQ(Network().issuedLoads().size(), issued);
  EXPECT_EQ(Network().bannersOnScreen(), 1);
}

// The debug panel stays clear of the banner: up for a bottom banner, down for a top one.
TEST_F(BannerTest, DebugPanelMovesToTheEdgeAwayFromTheBanner) {
  engine::GameObject* panel = Engine().CreateGameObject("DebugPanel");
  panel->AddComponent<engine::RectTransform>()->SetSize({400, 300});
  engine::GameObject* inner = Engine().CreateGameObject("Inner", &panel->transform());
  // The facade moves the panel's child, not the panel, so the checks below read this inner rect.
  auto* rect = inner->AddComponent<engine::RectTransform>();
  rect->SetSize({200, 80});
  Sdk().DebugPanel = panel;
  Sdk().EnableDebugger(true);
  EXPECT_TRUE(panel->activeSelf());

  Sdk().ShowBannerBottom();
  // A y of 1 is the top edge, away from the bottom banner. The move happens inside the show call,
  // without waiting for the load.
  EXPECT_EQ(rect->anchorMin(), (engine::Vector2{0, 1}));
  EXPECT_EQ(rect->anchorMax(), (engine::Vector2{1, 1}));
  EXPECT_EQ(rect->pivot(), (engine::Vector2{0.5f, 1}));
  // The x anchors span 0 to 1, so a width delta of 0 replaces the old 200 and fills the panel's
  // width. The y anchors coincide, so the height of 80 is kept.
  EXPECT_EQ(rect->sizeDelta(), (engine::Vector2{0, 80}));

  Sdk().ShowBanner();
  EXPECT_EQ(rect->anchorMin(), (engine::Vector2{0, 0}));
  EXPECT_EQ(rect->anchorMax(), (engine::Vector2{1, 0}));
  EXPECT_EQ(rect->pivot(), (engine::Vector2{0.5f, 0}));
  EXPECT_EQ(rect->sizeDelta(), (engine::Vector2{0, 80}));

  Sdk().EnableDebugger(false);
  EXPECT_FALSE(panel->activeSelf());
}

}  // namespace
}  // namespace game::testing
