/*
 * Follows the ad SDK from start-up to its first loads, mainly through the status lines it writes.
 * ServerInitialized reads the stored consent, configures the SDK and waits for its answer; the
 * adapter report follows, and then three loads go out one after another. Preferences, network
 * settings and the build kind must therefore be set before start-up is called. The last tests
 * cover the on-screen debug text, which receives status lines while the debugger is on and is
 * shortened when it grows too long.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "platform/ads/AdTypes.h"
#include "platform/engine/ui/Text.h"
#include "tests/ads/AdsTestSupport.h"

namespace game::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsSupersetOf;
using ::testing::Not;
using ::testing::StartsWith;

// One stored state and what start-up must make of it. For the two stored texts nullopt means the
// key is absent, which differs from a key that holds an empty string.
struct ConsentCase {
  const char* name;
  std::optional<std::string> npa;             // stored "npa" text
  std::optional<std::string> purposeConsent;  // stored "IABTCF_PurposeConsents"
  std::string expectedNpa;
  // With nullopt neither of the two consent lines may appear.
  std::optional<std::string> consentLine;
  friend void PrintTo(const ConsentCase& c, std::ostream* os) { *os << c.name; }
};

class ConsentTest : public AdsTest, public ::testing::WithParamInterface<ConsentCase> {};

TEST_P(ConsentTest, NpaComesFromTheStoredChoiceOrTheFirstPurpose) {
  const ConsentCase& c = GetParam();
  if (c.npa) engine::Prefs::SetString("npa", *c.npa);
  if (c.purposeConsent) engine::Prefs::SetString("IABTCF_PurposeConsents", *c.purposeConsent);
  Sdk().ServerInitialized();

  EXPECT_EQ(std::get<std::string>(Field("NPA")), c.expectedNpa);
  auto status = Status();
  // The status line repeats the purpose string as stored, or "0" when there is none, even where a
  // stored npa decides the result.
  EXPECT_THAT(status, Contains("NPA string: " + c.purposeConsent.value_or("0")));
  for (const char* line : {"No consent", "We got consent"}) {
    // An empty optional never equals a string, so a case without a consent line takes the else
    // branch for both texts.
    if (c.consentLine == line)
      EXPECT_EQ(Count(status, line), 1u) << line;
    else
      EXPECT_EQ(Count(status, line), 0u) << line;
  }
}

// A stored npa wins, so "0" beats "1111", and "2" is passed on without a consent line. Without one
// the first character of the purpose string decides: "1011" gives "1". The case names become part
// of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsentTest,
    ::testing::Values(
        ConsentCase{"StoredOneWinsOverConsentString", "1", "0000", "1", "We got consent"},
        ConsentCase{"StoredZeroWinsOverConsentString", "0", "1111", "0", "No consent"},
        ConsentCase{"FirstPurposeWithoutStoredChoice", std::nullopt, "1011", "1", "We got consent"},
        ConsentCase{"NeitherStored", std::nullopt, std::nullopt, "0", "No consent"},
        ConsentCase{"OtherStoredValueWritesNoLine", "2", "1", "2", std::nullopt},
        // Nothing to take a first character from: read as no consent.
        ConsentCase{"EmptyConsentStringWithoutChoice", std::nullopt, "", "0", "No consent"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsTest, EmptyConsentStringWithoutChoiceSaysWhatItAssumed) {
  engine::Prefs::SetString("IABTCF_PurposeConsents", "");
  Sdk().ServerInitialized();
  EXPECT_THAT(Warnings(), Contains(::testing::HasSubstr("treating it as no consent")));
}

TEST_F(AdsTest, StartUpConfiguresTheSdkThenReportsAdaptersThenLoadsThreeFormatsInTurn) {
  Set("adapters", "HouseAds=1,Partner=0");
  Set("initLatency", "0.2");
  Sdk().ServerInitialized();
  // Before the SDK answers, the loaded flags are down and nothing is requested.
  EXPECT_FALSE(Mediation().IsRewardAdLoadedAdmob);
  EXPECT_TRUE(Network().raiseAdEventsOnMainThread());
  // An assertion, not an expectation, because the next line indexes the first element.
  ASSERT_EQ(Network().requestConfiguration().testDeviceIds.size(), 1u);
  const std::string& device = Network().requestConfiguration().testDeviceIds[0];
  EXPECT_EQ(device.size(), 32u);
  EXPECT_EQ(device.find_first_not_of("0123456789ABCDEF"), std::string::npos) << device;

  // Long enough for the 0.2 s of initialization and the last load, issued about 1 s after the
  // adapter report, to be answered.
  RunFor(2.5);
  auto status = Status();
  ASSERT_GE(status.size(), 10u);
  EXPECT_THAT(status[0], StartsWith("Initialization started at: "));
  std::vector<std::string> order;
  // Matches by prefix, since a line may go on with a time, and ignores other lines in between. A
  // key that occurred twice would be pushed twice and break the exact match, so this proves the
  // order and that each line came once.
  for (const std::string& s : status)
    for (const char* key :
         {"Initialization Cpmpleted at: ", "Adapter Staus Map Size 2",
          "Adapter: Initilized HouseAds", "Adapter: Not Ready Partner", "Loading AppOpenAd",
          "Loading the Priority interstitial ad.", "Loading the rewarded ad."})
      if (s.rfind(key, 0) == 0) order.push_back(key);
  EXPECT_THAT(order, ElementsAre("Initialization Cpmpleted at: ", "Adapter Staus Map Size 2",
                                 "Adapter: Initilized HouseAds", "Adapter: Not Ready Partner",
                                 "Loading AppOpenAd", "Loading the Priority interstitial ad.",
                                 "Loading the rewarded ad."));

  // The report comes a frame after the SDK's answer; the loads 0.25, 0.5 and 1 s after it,
  // each issued by the dispatcher one frame later.
  double report = StatusTime("Adapter Staus Map Size");
  EXPECT_GE(report, 0.2);
  EXPECT_LE(report, 0.2 + 3 * kFrame);
  auto& issued = Network().issuedLoads();
  ASSERT_EQ(issued.size(), 3u);
  const std::pair<ads::AdFormat, double> expected[] = {{ads::AdFormat::AppOpen, 0.25},
                                                       {ads::AdFormat::Interstitial, 0.5},
                                                       {ads::AdFormat::Rewarded, 1.0}};
  // Offsets count from the adapter report, not from start-up, so the initialization latency drops
  // out. Three frames of slack cover the dispatcher's delay.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(issued[i].format, expected[i].first) << i;
    EXPECT_NEAR(issued[i].realtime - report, expected[i].second, 3 * kFrame) << i;
  }
  EXPECT_TRUE(Mediation().IsPriorityIntersitialLoadedAdmob);
  EXPECT_TRUE(Mediation().IsRewardAdLoadedAdmob);
  EXPECT_TRUE(Flag("appOpenAd"));
  EXPECT_THAT(AdEvents(), ElementsAre("Ads_PriorityInterRequested", "Ads_RewardedRequested"));
}

// Adapter readiness is reported but does not hold anything back: all three loads still go out.
TEST_F(AdsTest, StartUpLoadsEvenWhenNoAdapterIsReady) {
  Set("adapters", "HouseAds=0");
  Start();
  EXPECT_TRUE(HasStatus("Adapter: Not Ready HouseAds"));
  EXPECT_EQ(Network().issuedLoads().size(), 3u);
}

struct BuildCase {
  const char* name;
  bool development;
  bool testIds;
  friend void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.name; }
};

class UnitChoiceTest : public AdsTest, public ::testing::WithParamInterface<BuildCase> {};

// Development builds must request the test units and release builds the live ones. The build kind
// is set before Start, because the first loads are issued during it.
TEST_P(UnitChoiceTest, EveryLoadUsesTheUnitOfItsBuildKind) {
  engine::Application::SetDevelopmentBuild(GetParam().development);
  const DataCountainer ids = TestIds();
  Start();
  // Start-up requests three formats; the banner and the rewarded interstitial are asked for by
  // hand so that all five are covered.
  Sdk().ShowBanner();
  Sdk().LoadRewardedInterstitialAd();
  RunFor(0.5);

  std::map<ads::AdFormat, std::string> units;
  // A later load of the same format replaces the earlier one, and a format that was never
  // requested reads as an empty unit below.
  for (auto& l : Network().issuedLoads()) units[l.format] = l.adUnitId;
  bool t = GetParam().testIds;
  EXPECT_EQ(units[ads::AdFormat::Banner], t ? ids.BannerAdmobTestID : ids.bannerAdmobID);
  EXPECT_EQ(units[ads::AdFormat::Interstitial],
            t ? ids.InterAdmobTestID : ids.priority_interAdmobID);
  EXPECT_EQ(units[ads::AdFormat::Rewarded], t ? ids.RewardAdmobTestID : ids.rewardAdmobID);
  EXPECT_EQ(units[ads::AdFormat::AppOpen], t ? ids.AppOpenAdmobTestID : ids.appOpenAdmobID);
  EXPECT_EQ(units[ads::AdFormat::RewardedInterstitial],
            t ? ids.RewardedInterstitialAdmobTestID : ids.rewardedInterAdmobID);
  EXPECT_EQ(std::get<bool>(Field("isDebugBuild")), GetParam().development);
}

INSTANTIATE_TEST_SUITE_P(Builds, UnitChoiceTest,
                         ::testing::Values(BuildCase{"Development", true, true},
                                           BuildCase{"Release", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Lines written while the debugger was off are not replayed when it is switched on: the exact
// match finds the inspector line and nothing before it, though status lines had already been
// recorded.
TEST_F(AdsTest, StatusLinesReachTheDebugTextOnlyWithTheDebuggerOn) {
  engine::GameObject* textObject = Engine().CreateGameObject("DebugText");
  auto* text = textObject->AddComponent<engine::Text>();
  Sdk().DebugText = text;

  Sdk().ServerInitialized();
  RunFor(0.1);
  EXPECT_THAT(Status(), Not(::testing::IsEmpty()));
  EXPECT_EQ(text->text(), "");

  Sdk().enableDebugger = true;
  Sdk().OpenAdInspector();
  EXPECT_EQ(text->text(), "TN>> Opening Ad inspector.\n");
  RunFor(0.2);
  EXPECT_THAT(Status(), Contains("Ad inspector opened successfully."));
}

// The SDK needs 1 s to initialize and the inspector is opened at 0.5 s, so the request must end in
// the error line and not in the success line.
TEST_F(AdsTest, AdInspectorBeforeTheSdkHasStartedReportsTheError) {
  Set("initLatency", "1");
  Sdk().ServerInitialized();
  RunFor(0.5);
  Sdk().OpenAdInspector();
  RunFor(0.1);
  auto status = Status();
  EXPECT_THAT(status, Contains(StartsWith("Ad inspector failed to open with error: ")));
  EXPECT_THAT(status, Not(Contains("Ad inspector opened successfully.")));
}

// The facade's own lines cut the text once it passes 3000 characters; the mediation's never do.
TEST_F(AdsTest, OnlyTheFacadesLinesShortenTheDebugText) {
  auto* text = Engine().CreateGameObject("DebugText")->AddComponent<engine::Text>();
  Sdk().DebugText = text;
  Sdk().enableDebugger = true;
  // Leaves room for 10 characters up to the limit of 3000, so the 23-character mediation line that
  // follows takes the text to 3013.
  text->SetText(std::string(2990, 'x'));
  const std::string mediationLine = "TN>> Loading AppOpenAd\n";
  Mediation().LoadAppOpen();  // a mediation line: past 3000, and still whole
  EXPECT_EQ(text->text(), std::string(2990, 'x') + mediationLine);

  Sdk().ShowBanner();  // the facade's line, then two of the mediation's
  const std::string facadeLine = "TN>> Show Top Banner Called\n";
  const std::string after = "TN>> Banner Destroyed\nTN>> Creating banner view\n";
  // The facade's 28 characters bring 3013 to 3041, which is cut to the last 1000. The two
  // mediation lines are then appended uncut, 48 characters, making 1048.
  ASSERT_EQ(text->text().size(), 1000 + after.size());
  // The facade's line is the end of the 1000 kept characters, from 972 on, and the earlier
  // mediation line lies directly before it, from 949.
  EXPECT_EQ(text->text().substr(1000 - facadeLine.size()), facadeLine + after);
  EXPECT_EQ(
      text->text().substr(1000 - facadeLine.size() - mediationLine.size(), mediationLine.size()),
      mediationLine);
}

// A newline is added before the length is judged: 2996 + 3 + 1 is exactly 3000 and stays, while
// 2997 + 3 + 1 + 1 is 3002 and keeps its last 1000 characters, of which "TN>y" and the newline are
// the final five.
TEST(AdStringConcat, CutsToTheLastThousandCharactersPastThreeThousand) {
  EXPECT_EQ(TavrinSDK::StringConcat("a", "b", "c"), "abc\n");
  std::string exact = TavrinSDK::StringConcat(std::string(2996, 'x'), "TN>", "");
  EXPECT_EQ(exact.size(), 3000u);  // at the limit: kept whole
  std::string over = TavrinSDK::StringConcat(std::string(2997, 'x'), "TN>", "y");
  ASSERT_EQ(over.size(), 1000u);
  EXPECT_EQ(over.substr(995), "TN>y\n");
}

}  // namespace
}  // namespace game::testing
