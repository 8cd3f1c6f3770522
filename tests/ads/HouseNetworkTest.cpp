/*
 * Checks how ad settings are parsed and how the simulated ad network behaves when they are in
 * force. The settings tests feed single key and value pairs, or whole JSON files, to the parser
 * and compare the outcome with the built-in values, reading complaints through a log listener. The
 * network tests run on a live engine: a load is requested, frames are run until it is answered,
 * the ad is shown, and then the clock, the sound and the overlay objects are inspected. Settings
 * made with Set must precede the load they are meant to affect, because a load is answered
 * according to them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/ads/AdSettings.h"
#include "platform/ads/AdTypes.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/MobileAds.h"
#include "platform/ads/RewardedAd.h"
#include "platform/engine/audio/AudioSystem.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "tests/ads/AdsTestSupport.h"
#include "tests/support/LogLines.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Owns a fresh directory with one settings.json in it and deletes both when it goes out of scope,
// so the object has to outlive every read of its path.
class TempFile {
 public:
  // mkdtemp replaces the six X characters in the buffer it is given, which is why the pattern is a
  // mutable string and not a literal.
  explicit TempFile(const std::string& text) {
    std::string pattern = (fs::temp_directory_path() / "kc-ads-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    path = dir_ / "settings.json";
    // The stream is a temporary, so the text is flushed and the file closed at the end of this
    // statement, before a test can open it.
    std::ofstream(path) << text;
  }
  ~TempFile() {
    // The error_code overload keeps a failed removal from throwing; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path path;

 private:
  fs::path dir_;
};

// ------------------------------------------------------------------ settings

struct SettingCase {
  const char* key;
  const char* value;
  std::vector<const char*> errorMentions;  // empty: accepted
  // GoogleTest finds this by argument-dependent lookup and prints the key for a failing case in
  // place of the struct's raw bytes.
  friend void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.key; }
};

class SettingTest : public ::testing::TestWithParam<SettingCase> {};

// An accepted case ends once the error text is known to be empty. A refused one must mention each
// listed fragment and leave the settings equal to the copy taken before Apply.
TEST_P(SettingTest, BadKeysAndValuesAreNamedAndChangeNothing) {
  ads::NetworkSettings s;
  const ads::NetworkSettings before = s;
  std::string error = s.Apply(GetParam().key, GetParam().value);
  if (GetParam().errorMentions.empty()) {
    EXPECT_EQ(error, "");
    return;
  }
  for (const char* m : GetParam().errorMentions) EXPECT_THAT(error, HasSubstr(m));
  // Every format is compared because a key without a prefix writes to all of them, so a
  // half-applied bad value could show up in any one.
  for (int i = 0; i < ads::kAdFormatCount; ++i) {
    const auto& a = s.formats[static_cast<size_t>(i)];
    const auto& b = before.formats[static_cast<size_t>(i)];
    EXPECT_EQ(a.latency, b.latency);
    EXPECT_EQ(a.fill, b.fill);
    EXPECT_EQ(a.watchSeconds, b.watchSeconds);
    EXPECT_EQ(a.close, b.close);
  }
  EXPECT_EQ(s.adapters.size(), before.adapters.size());
}

// The first eight cases are accepted, the other ten refused. Together they fix the ranges: a fill
// may be a fraction or a word such as false but not 2, a latency may not be negative, and nan does
// not count as a number although number parsers commonly accept it. The refused value is expected
// in quotes, except for the adapter list, where the offending entry is enough.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingTest,
    ::testing::Values(SettingCase{"latency", "0.3", {}}, SettingCase{"rewarded.fill", "0.5", {}},
                      SettingCase{"fill", "false", {}}, SettingCase{"closeAfter", "never", {}},
                      SettingCase{"closeAfter", "1.5", {}},
                      SettingCase{"expireSeconds", "never", {}},
                      SettingCase{"adapters", "HouseAds=1,Partner=0", {}},
                      SettingCase{"loadError", "Timed out", {}},
                      SettingCase{"latency", "-1", {"latency", "\"-1\""}},
                      SettingCase{"fill", "2", {"fill", "\"2\""}},
                      SettingCase{"fill", "lots", {"fill", "\"lots\""}},
                      SettingCase{"watchSeconds", "nan", {"watchSeconds", "\"nan\""}},
                      SettingCase{"closeAfter", "soon", {"closeAfter", "\"soon\""}},
                      SettingCase{"banana", "1", {"unknown setting", "\"banana\""}},
                      SettingCase{"video.fill", "1", {"unknown format", "\"video\""}},
                      SettingCase{
                          "rewarded.colour", "red", {"unknown setting", "\"rewarded.colour\""}},
                      SettingCase{"adapters", "HouseAds=2", {"adapters", "HouseAds=2"}},
                      SettingCase{"initLatency", "x", {"initLatency", "\"x\""}}));

// The order matters: the plain key comes first and the prefixed one then overrides a single
// format. Rewarded ends at 0 while Banner and AppOpen keep 0.25. The other way round, the plain
// key would overwrite the rewarded value.
TEST(AdSettings, PrefixedKeySetsOneFormatAndPlainKeySetsAll) {
  ads::NetworkSettings s;
  ASSERT_EQ(s.Apply("fill", "0.25"), "");
  ASSERT_EQ(s.Apply("rewarded.fill", "0"), "");
  EXPECT_EQ(s.For(ads::AdFormat::Rewarded).fill, 0);
  EXPECT_EQ(s.For(ads::AdFormat::Banner).fill, 0.25);
  EXPECT_EQ(s.For(ads::AdFormat::AppOpen).fill, 0.25);
}

// Of the entries under "network", latency, the rewarded object and the adapters take effect, while
// fill and unknownKey cost one warning each.
TEST(AdSettings, FileSettingsApplyAndEachBadOneIsNamedWhileTheRestStillApply) {
  engine::Engine e;  // the log listener needs nothing of it, but Content may log through it
  kctest::LogLines log;
  TempFile file(R"({"ads": {"disableGoogleGdpr": true, "privacyLink": "https://example.org",
      "network": {"latency": 0.05, "fill": "lots", "unknownKey": 1,
                  "rewarded": {"watchSeconds": 7}, "adapters": {"HouseAds": 1, "Other": 0}}}})");
  ads::NetworkSettings s = ads::LoadNetworkSettings(file.path);
  const std::vector<std::string> warnings = log.Warnings();
  EXPECT_EQ(s.For(ads::AdFormat::Banner).latency, 0.05);
  EXPECT_EQ(s.For(ads::AdFormat::Banner).fill, 1);  // kept
  EXPECT_EQ(s.For(ads::AdFormat::Rewarded).watchSeconds, 7);
  // The nested object reaches its own format alone, so the interstitial still has the built-in 5
  // while rewarded has 7.
  EXPECT_EQ(s.For(ads::AdFormat::Interstitial).watchSeconds, 5);
  EXPECT_EQ(s.adapters.size(), 2u);
  EXPECT_THAT(warnings, Contains(AllOf(HasSubstr("/ads/network/fill"), HasSubstr("\"lots\""))));
  EXPECT_THAT(warnings, Contains(HasSubstr("\"unknownKey\"")));
  EXPECT_EQ(warnings.size(), 2u);  // the extra keys beside "network" are not the network's
}

// Neither failure throws: each load returns the defaults and logs one warning. The warnings keep
// the order of the two calls, so index 0 belongs to the truncated file and index 1 to the absent
// one.
TEST(AdSettings, MissingOrBrokenFileKeepsTheBuiltInSettingsAndSaysSo) {
  kctest::LogLines log;
  TempFile broken(R"({"ads": {"network": {"latency": )");
  ads::NetworkSettings a = ads::LoadNetworkSettings(broken.path);
  // The directory was created a moment ago for settings.json alone, so this sibling cannot exist.
  ads::NetworkSettings b = ads::LoadNetworkSettings(broken.path.parent_path() / "none.json");
  const std::vector<std::string> warnings = log.Warnings();
  EXPECT_EQ(a.For(ads::AdFormat::Banner).latency, ads::FormatSettings{}.latency);
  EXPECT_EQ(b.For(ads::AdFormat::Banner).latency, ads::FormatSettings{}.latency);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_THAT(warnings[0], HasSubstr("settings.json"));
  EXPECT_THAT(warnings[1], HasSubstr("not found"));
}

// Each id stands or falls alone. A malformed live id becomes empty, a test id of the wrong type
// falls back to the house id, and an empty live id is taken as it is without a warning. That
// leaves three warnings: rewarded/live, interstitial/test and appOpen.
TEST(AdSettings, UnitIdsFromTheFileAreCheckedOneByOne) {
  kctest::LogLines log;
  TempFile file(R"({"ads": {"units": {
      "banner": {"live": "kc-app-pub-3333333333333333/0000000001"},
      "rewarded": {"live": "not-an-id"},
      "interstitial": {"test": 42, "live": ""},
      "appOpen": "kc-app-pub-3333333333333333/0000000004"}}})");
  DataCountainer ids = DataCountainer::FromSettingsFile(file.path);
  const std::vector<std::string> warnings = log.Warnings();
  EXPECT_EQ(ids.bannerAdmobID, "kc-app-pub-3333333333333333/0000000001");
  EXPECT_EQ(ids.rewardAdmobID, "");
  EXPECT_EQ(ids.InterAdmobTestID, DataCountainer::kHouseInterTestId);
  EXPECT_EQ(ids.priority_interAdmobID, "");
  EXPECT_THAT(warnings,
              Contains(AllOf(HasSubstr("/ads/units/rewarded/live"), HasSubstr("\"not-an-id\""))));
  EXPECT_THAT(warnings, Contains(HasSubstr("/ads/units/interstitial/test")));
  EXPECT_THAT(warnings, Contains(HasSubstr("/ads/units/appOpen: expected an object")));
  EXPECT_EQ(ids.appOpenAdmobID, "");
  EXPECT_EQ(warnings.size(), 3u);  // one for each bad entry, however many ids it holds
}

TEST(AdSettings, ShippedSettingsFileReadsCleanly) {
  engine::Engine e;
  kctest::LogLines log;
  // Called for its warnings alone; the returned settings are dropped.
  ads::LoadNetworkSettings(ads::SettingsFile());
  DataCountainer ids = DataCountainer::FromSettingsFile();
  const std::vector<std::string> warnings = log.Warnings();
  EXPECT_THAT(warnings, IsEmpty());
  // An empty id raises no warning when read, so the quiet log above would not reveal one. This
  // loop does, since an empty string is not well formed. It covers the test and the live id of all
  // five formats.
  for (const std::string* id :
       {&ids.BannerAdmobTestID, &ids.InterAdmobTestID, &ids.RewardAdmobTestID,
        &ids.AppOpenAdmobTestID, &ids.RewardedInterstitialAdmobTestID, &ids.bannerAdmobID,
        &ids.priority_interAdmobID, &ids.rewardAdmobID, &ids.appOpenAdmobID,
        &ids.rewardedInterAdmobID})
    EXPECT_TRUE(ads::IsWellFormedAdUnitId(*id)) << *id;
}

// A good id has 38 characters: the 11 of the lower-case prefix, 16 publisher digits, a slash and
// 10 more digits. The bad ones each break one part: nothing at all, a digit short, a dash for the
// slash, a letter among the publisher digits, a capital prefix, a letter at the end.
TEST(AdUnitId, FormIsPublisherSlashTenDigits) {
  EXPECT_TRUE(ads::IsWellFormedAdUnitId("kc-app-pub-7700000000000001/1000000003"));
  for (const char* bad :
       {"", "kc-app-pub-7700000000000001/100000000",  // 37 characters
        "kc-app-pub-7700000000000001-1000000003", "kc-app-pub-77000000000000a1/1000000003",
        "KC-app-pub-7700000000000001/1000000003", "kc-app-pub-7700000000000001/100000000x"})
    EXPECT_FALSE(ads::IsWellFormedAdUnitId(bad)) << bad;
}

// ------------------------------------------------------------------ the network itself

class NetworkTest : public AdsTest {
 protected:
  // Requests one ad and runs the engine until the network has nothing pending, then returns the
  // ad, or null with the reason in lastError. The callback writes to a local by reference, so the
  // load has to be answered before this returns.
  std::shared_ptr<ads::InterstitialAd> LoadInterstitial(const std::string& unit) {
    std::shared_ptr<ads::InterstitialAd> got;
    ads::InterstitialAd::Load(
        unit, {}, [&](std::shared_ptr<ads::InterstitialAd> ad, const ads::LoadAdError* error) {
          got = ad;
          if (error) lastError = *error;
        });
    RunUntil([&] { return Network().pendingLoads() == 0; }, 1);
    // One more frame gives an answer that is queued for the next frame the chance to arrive before
    // the result is read.
    Frames(1);
    return got;
  }
  // A successful load does not clear this, so read it only after LoadInterstitial has returned
  // null.
  ads::LoadAdError lastError;
};

// With the time scale at 0 game time stands still, so an answer can come only from a latency
// counted in real time. At 0.45 s it is still under the 0.5 s set, at 0.55 s it is past it.
TEST_F(NetworkTest, LoadsAnswerAfterTheLatencyInRealTimeEvenWhilePaused) {
  Set("latency", "0.5");
  Engine().SetTimeScale(0);
  bool answered = false;
  ads::RewardedAd::Load(TestIds().RewardAdmobTestID, {},
                        [&](std::shared_ptr<ads::RewardedAd> ad, const ads::LoadAdError*) {
                          // A failed load also calls back, with a null ad, so this stays false
                          // unless an ad really arrived.
                          answered = ad != nullptr;
                        });
  RunFor(0.45);
  EXPECT_FALSE(answered);
  RunFor(0.1);
  EXPECT_TRUE(answered);
}

TEST_F(NetworkTest, MalformedUnitIdIsALoadErrorNamingIt) {
  EXPECT_EQ(LoadInterstitial("ca-bad"), nullptr);
  EXPECT_EQ(lastError.GetCode(), ads::LoadAdError::kInvalidRequest);
  EXPECT_THAT(lastError.GetMessage(), HasSubstr("\"ca-bad\""));
}

TEST_F(NetworkTest, ConfiguredLoadErrorAndNoFillAreReported) {
  Set("loadError", "Timed out");
  EXPECT_EQ(LoadInterstitial(TestIds().InterAdmobTestID), nullptr);
  EXPECT_EQ(lastError.GetMessage(), "Timed out");
  // The configured error has to be lifted first; left in place it would be reported again and the
  // empty fill would never be reached.
  Set("loadError", "none");
  Set("fill", "0");
  EXPECT_EQ(LoadInterstitial(TestIds().InterAdmobTestID), nullptr);
  EXPECT_EQ(lastError.GetCode(), ads::LoadAdError::kNoFill);
}

// Two rules are told apart by their messages. While the first ad is up the second is refused for
// being in the way; after the first has closed, showing it again is refused because an ad is good
// for one showing.
TEST_F(NetworkTest, AdShowsOnceAndASecondAdCannotShowOverIt) {
  auto first = LoadInterstitial(TestIds().InterAdmobTestID);
  auto second = LoadInterstitial(TestIds().InterAdmobTestID);
  ASSERT_TRUE(first && second);
  std::vector<std::string> failures;
  // Both ads report into the same list, so the exact match below also proves that the first one
  // raised no failure.
  for (auto* ad : {first.get(), second.get()})
    ad->OnAdFullScreenContentFailed.Add(
        this, "f", [&](const ads::AdError& e) { failures.push_back(e.GetMessage()); });
  first->Show();
  second->Show();
  Frames(1);
  EXPECT_THAT(failures, ::testing::ElementsAre("Another ad is already showing."));
  EXPECT_FALSE(first->CanShowAd());
  ASSERT_TRUE(ads::CloseShowingAd());
  first->Show();
  Frames(1);
  EXPECT_EQ(failures.back(), "The ad has already been shown.");
  EXPECT_FALSE(Network().IsShowing());
}

// Events in the main thread's frame order wait for the next frame; without the option they
// come inside the call that made them.
TEST_F(NetworkTest, EventOptionDecidesWhenEventsAreRaised) {
  for (bool onMainThread : {false, true}) {
    ads::MobileAds::SetRaiseAdEventsOnMainThread(onMainThread);
    auto ad = LoadInterstitial(TestIds().InterAdmobTestID);
    ASSERT_TRUE(ad);
    int opened = 0;
    ad->OnAdFullScreenContentOpened.Add(this, "o", [&] { ++opened; });
    ad->Show();
    // Read before any frame has run: 0 if the event was queued, 1 if it was raised inside Show.
    // After the next frame both modes must stand at 1, which also rules out raising it twice.
    EXPECT_EQ(opened, onMainThread ? 0 : 1) << onMainThread;
    Frames(1);
    EXPECT_EQ(opened, 1) << onMainThread;
    // The second round could not show its ad while this one was still up.
    ads::CloseShowingAd();
    Frames(1);
  }
}

// Over everything: the game stops and goes quiet, and both come back as they were.
TEST_F(NetworkTest, GameIsPausedAndMutedWhileAFullScreenAdShows) {
  auto& audio = Engine().System<engine::AudioSystem>();
  // Volume 0.8 and time scale 0.5 are deliberately not 1, so code that put back a fixed default
  // instead of the earlier values would fail below.
  audio.SetMasterVolume(0.8f);
  Engine().SetTimeScale(0.5f);
  auto ad = LoadInterstitial(TestIds().InterAdmobTestID);
  ASSERT_TRUE(ad);
  ad->Show();
  // Taken after Show with no frame in between, so it is the moment at which the game clock must
  // stay frozen for as long as the ad is up.
  double gameTime = Engine().time();
  RunFor(kWatch / 2);
  EXPECT_EQ(Engine().timeScale(), 0);
  EXPECT_EQ(Engine().time(), gameTime);
  EXPECT_EQ(audio.masterVolume(), 0);
  ASSERT_NE(Engine().FindByPath("HouseAdOverlay"), nullptr);
  ASSERT_TRUE(RunUntil([&] { return !Network().IsShowing(); }, kWatch));
  EXPECT_EQ(Engine().timeScale(), 0.5f);
  EXPECT_FLOAT_EQ(audio.masterVolume(), 0.8f);
  // The scale and volume are back as soon as the ad closes, but the overlay is looked for, and the
  // game clock compared, only after another frame.
  Frames(1);
  EXPECT_EQ(Engine().FindByPath("HouseAdOverlay"), nullptr);
  EXPECT_GT(Engine().time(), gameTime);
}

TEST_F(NetworkTest, OverlayCountsDownAndClosingBeforeTheRewardSaysItIsNotEarned) {
  bool paid = false;
  std::shared_ptr<ads::RewardedAd> ad;
  ads::RewardedAd::Load(
      TestIds().RewardAdmobTestID, {},
      [&](std::shared_ptr<ads::RewardedAd> a, const ads::LoadAdError*) { ad = a; });
  ASSERT_TRUE(RunUntil([&] { return ad != nullptr; }, 1));
  ad->Show([&](const ads::Reward&) { paid = true; });
  Frames(1);
  auto text = [&](const char* path) {
    engine::GameObject* o = Engine().FindByPath(path);
    // A missing object yields a readable text, so the comparison fails with a message instead of
    // the test crashing on a null pointer.
    return o ? o->GetComponent<engine::Text>()->text() : std::string("(none)");
  };
  EXPECT_EQ(text("HouseAdOverlay/Panel/Countdown/Label"), "2");
  EXPECT_EQ(text("HouseAdOverlay/Panel/AdText"), "Ad");
  EXPECT_EQ(text("HouseAdOverlay/Panel/RewardLine/Label"), "Reward in 2 s");
  auto* close = Engine().FindByPath("HouseAdOverlay/Panel/CloseButton");
  ASSERT_NE(close, nullptr);
  EXPECT_FALSE(close->activeSelf()) << "no way out in the first moments";
  RunFor(1.2);
  EXPECT_EQ(text("HouseAdOverlay/Panel/Countdown/Label"), "1");
  ASSERT_TRUE(close->activeSelf()) << "closing is allowed half way through";

  // The first press asks again and says what closing costs; the second closes, unpaid.
  EXPECT_TRUE(close->GetComponent<engine::Button>()->Press());
  EXPECT_TRUE(Network().IsShowing());
  EXPECT_THAT(text("HouseAdOverlay/Panel/RewardLine/Label"), ::testing::HasSubstr("no reward"));
  EXPECT_TRUE(close->GetComponent<engine::Button>()->Press());
  EXPECT_FALSE(Network().IsShowing());
  // Runs past the full watching time to prove that no reward is paid late for an ad that was
  // closed early.
  RunFor(kWatch);
  EXPECT_FALSE(paid);
  EXPECT_EQ(Engine().timeScale(), 1);
}

TEST_F(NetworkTest, AWatchedRewardedAdSaysTheRewardIsEarnedAndClosesAtOnce) {
  // Keeps the ad on screen after it has been watched to the end; otherwise it could close by
  // itself before the button is examined.
  Set("closeAfter", "never");
  bool paid = false;
  std::shared_ptr<ads::RewardedAd> ad;
  ads::RewardedAd::Load(
      TestIds().RewardAdmobTestID, {},
      [&](std::shared_ptr<ads::RewardedAd> a, const ads::LoadAdError*) { ad = a; });
  ASSERT_TRUE(RunUntil([&] { return ad != nullptr; }, 1));
  ad->Show([&](const ads::Reward&) { paid = true; });
  RunFor(kWatch + 0.5);
  ASSERT_TRUE(Network().IsShowing());
  engine::GameObject* line = Engine().FindByPath("HouseAdOverlay/Panel/RewardLine/Label");
  ASSERT_NE(line, nullptr);
  EXPECT_THAT(line->GetComponent<engine::Text>()->text(), ::testing::HasSubstr("Reward earned"));
  auto* close = Engine().FindByPath("HouseAdOverlay/Panel/CloseButton");
  ASSERT_TRUE(close && close->activeSelf());
  // One press is enough here, unlike before the reward, where the first press only warns.
  EXPECT_TRUE(close->GetComponent<engine::Button>()->Press());
  EXPECT_FALSE(Network().IsShowing());
  // Gives a reward callback that is queued for a later frame time to run before the flag is read.
  Frames(2);
  EXPECT_TRUE(paid);
}

// Three times the watching time passes and the ad is still there. CloseShowingAd returns true when
// it closed something and false when nothing was showing, hence the two opposite expectations in a
// row.
TEST_F(NetworkTest, AdThatNeverClosesByItselfWaitsForThePlayer) {
  Set("closeAfter", "never");
  auto ad = LoadInterstitial(TestIds().InterAdmobTestID);
  ASSERT_TRUE(ad);
  ad->Show();
  RunFor(kWatch * 3);
  EXPECT_TRUE(Network().IsShowing());
  EXPECT_TRUE(ads::CloseShowingAd());
  EXPECT_FALSE(ads::CloseShowingAd());
  EXPECT_EQ(Engine().timeScale(), 1);
}

// ApplySetting answers like Apply, with an empty string for success and otherwise a text naming
// the key, but it changes the settings the running network uses.
TEST_F(NetworkTest, DriverSettingsReachTheRunningNetwork) {
  EXPECT_EQ(ads::ApplySetting("rewarded.watchSeconds", "9"), "");
  EXPECT_EQ(Network().settings().For(ads::AdFormat::Rewarded).watchSeconds, 9);
  EXPECT_THAT(ads::ApplySetting("fill", "-3"), HasSubstr("fill"));
}

}  // namespace
}  // namespace game::testing
