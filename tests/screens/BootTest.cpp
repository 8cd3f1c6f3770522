/*
 * Runs the Loading component from its first frames to the menu and checks what each consent
 * outcome stores, logs and starts. A test calls Build, may still change fields, then steps frames
 * so the component can react. Consent ends either without a question or through the game's own
 * popup, which stops the clock until Accept or Cancel is called. Preferences, the log and the
 * engine's time carry the results, so the table test sets these up again for each row.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/screens/Loading.h"
#include "platform/ads/HouseAdNetwork.h"
#include "platform/consent/Consent.h"
#include "tests/screens/ScreensFixture.h"

namespace game {
namespace {

// Long enough that the half second spent settling in the table test ends well before the menu is
// due.
constexpr float kDelay = 3;

class BootTest : public testing::ScreensTest {
 protected:
  // Fields are set after AddComponent but before a frame has run, so a test can still override one
  // between Build and its first Frames call.
  void Build(bool disableGoogleGdpr) {
    engine::GameObject* o = Make("Boot");
    boot = o->AddComponent<Loading>();
    boot->disableGoogleGdpr = disableGoogleGdpr;
    boot->loadingDelay = kDelay;
    boot->privacyPolicyUrl = "https://example.com/privacy";
    boot->GDPR_Popup = Hidden("GDPR_Popup", o);
    boot->splashBg = Hidden("Splash", o);
  }
  // Also false when no scene is active, so a false result alone does not prove that the menu
  // loaded.
  bool OnBoot() {
    return engine_->activeScene() && engine_->activeScene()->name() != GameConstants::MENU_SCENE;
  }

  // Set by Build. After the engine is replaced it must be built again before use.
  Loading* boot = nullptr;
};

enum class Reply { None, Accept, Cancel };

// One row of the table: the fields up to consent set up the run, reply is the player's move, and
// the others are expectations.
struct Scenario {
  const char* name;
  bool disableGoogleGdpr;
  // Empty leaves the npa key absent, which is what makes a row a first start.
  std::optional<int> storedNpa;
  std::vector<std::pair<const char*, const char*>> consent;
  bool popup;
  Reply reply;
  // What is stored once consent is settled: the npa string and integer, isConsentBox.
  std::optional<std::string> npaString;
  // Empty means the npa key must not exist at the end, unlike an empty npaString, which means the
  // string is unchanged.
  std::optional<int> npaInt;
  bool consentBox;
  const char* errorLog;   // part of an error line, or null
  const char* statusLog;  // the status after "TN>> Consent Status: ", or null
};

TEST_F(BootTest, ConsentDecisionTable) {
  const std::vector<Scenario> scenarios = {
      {"own popup, first start, accept",
       true,
       std::nullopt,
       {},
       true,
       Reply::Accept,
       "0",
       0,
       true,
       nullptr,
       nullptr},
      {"own popup, first start, cancel",
       true,
       std::nullopt,
       {},
       true,
       Reply::Cancel,
       "1",
       1,
       true,
       nullptr,
       nullptr},
      {"own popup, answered before",
       true,
       1,
       {},
       false,
       Reply::None,
       std::nullopt,
       1,
       false,
       nullptr,
       nullptr},
      {"SDK, update fails, first start",
       false,
       std::nullopt,
       {{"updateError", "No network"}},
       true,
       Reply::Accept,
       "0",
       0,
       true,
       "No network",
       nullptr},
      {"SDK, update fails, answered before",
       false,
       0,
       {{"updateError", "No network"}},
       false,
       Reply::None,
       std::nullopt,
       0,
       false,
       "No network",
       nullptr},
      {"SDK, form fails",
       false,
       std::nullopt,
       {{"formError", "Form unavailable"}},
       true,
       Reply::Cancel,
       "1",
       1,
       true,
       "Form unavailable",
       nullptr},
      {"SDK, consent given on the form",
       false,
       std::nullopt,
       {},
       false,
       Reply::None,
       std::nullopt,
       std::nullopt,
       false,
       nullptr,
       "OBTAINED"},
      {"SDK, not required here",
       false,
       std::nullopt,
       {{"region", "other"}},
       false,
       Reply::None,
       std::nullopt,
       std::nullopt,
       false,
       nullptr,
       "NOT_REQUIRED"},
      {"SDK, test device outside the EEA",
       false,
       std::nullopt,
       {{"deviceId", "37A0A9FEFF6D48A4D7E0F43FBA350FB0"}},
       false,
       Reply::None,
       std::nullopt,
       std::nullopt,
       false,
       nullptr,
       "NOT_REQUIRED"},
      // The form closed unanswered: the game's own popup settles it.
      {"SDK, form closed, ads may not be requested",
       false,
       std::nullopt,
       {{"form", "close"}},
       true,
       Reply::Accept,
       "0",
       0,
       true,
       nullptr,
       nullptr},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    // The old engine is destroyed before the new one is constructed; assignment alone would have
    // both alive for a moment.
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>();
    // The menu has an empty builder because OnBoot looks only at the scene's name.
    engine_->RegisterScene(GameConstants::MENU_SCENE, 1, [](engine::Scene&) {});
    engine::Prefs::Install(nullptr);
    // Starts at 1 so that the 0 expected later can only have been written during boot; the -1
    // default there rules out a missing key.
    engine::Prefs::SetFloat("gamecompleted", 1);
    if (s.storedNpa) {
      engine::Prefs::SetString("npa", std::to_string(*s.storedNpa));
      engine::Prefs::SetInt("npa", *s.storedNpa);
    }
    for (auto& [k, v] : s.consent) ASSERT_EQ(consent::ApplySetting(k, v), "");
    testing::LogLines lines;
    Build(s.disableGoogleGdpr);

    // The SDK answers a frame at a time; the popup or the start comes within a few frames.
    for (int i = 0; i < 10 && !boot->Initialized() && !boot->GDPR_Popup->activeSelf(); ++i)
      Frames(1);
    // With no popup the delay counts from here; with one, this value is replaced after the reply.
    double settledAt = engine_->time();
    Seconds(0.5);
    EXPECT_EQ(engine::Prefs::GetFloat("gamecompleted", -1), 0);
    EXPECT_EQ(boot->GDPR_Popup->activeSelf(), s.popup);
    // A time scale of 0 is what holds back the delayed menu while the popup is open.
    EXPECT_EQ(engine_->timeScale(), s.popup ? 0 : 1);
    EXPECT_EQ(boot->Initialized(), !s.popup);
    if (s.popup) {
      EXPECT_FALSE(boot->splashBg->activeSelf());
      // The clock stands: the menu never comes while the question is open.
      Seconds(kDelay + 1);
      EXPECT_TRUE(OnBoot());
      EXPECT_FALSE(engine::Prefs::HasKey("isConsentBox"));
      if (s.reply == Reply::Accept) boot->OnUserClickAccept();
      if (s.reply == Reply::Cancel) boot->OnUserClickCancel();
      EXPECT_FALSE(boot->GDPR_Popup->activeSelf());
      EXPECT_EQ(engine_->timeScale(), 1);
      EXPECT_TRUE(boot->Initialized());
      settledAt = engine_->time();
    }
    EXPECT_TRUE(boot->splashBg->activeSelf());
    // With no npaString the stored value must survive: a stored 1 expects "1", and nothing stored
    // expects no key.
    EXPECT_EQ(engine::Prefs::HasKey("npa") ? std::optional(engine::Prefs::GetString("npa", "?"))
                                           : std::nullopt,
              s.npaString
                  ? s.npaString
                  : (s.storedNpa ? std::optional(std::to_string(*s.storedNpa)) : std::nullopt));
    EXPECT_EQ(engine::Prefs::HasKey("npa") ? std::optional(engine::Prefs::GetInt("npa", -1))
                                           : std::nullopt,
              s.npaInt);
    EXPECT_EQ(engine::Prefs::GetInt("isConsentBox", 0), s.consentBox ? 1 : 0);
    if (s.errorLog) {
      EXPECT_TRUE(lines.Has(engine::LogLevel::Error, s.errorLog));
    } else {
      // A row without an expected error allows no error line at all, not just none about consent.
      EXPECT_TRUE(lines.At(engine::LogLevel::Error).empty());
    }
    if (s.statusLog) {
      EXPECT_TRUE(
          lines.Has(engine::LogLevel::Info, std::string("TN>> Consent Status: ") + s.statusLog));
    }

    // The services are started, and the menu comes loadingDelay seconds after consent.
    while (engine_->time() < settledAt + kDelay - 0.1) Frames(1);
    EXPECT_TRUE(ads::HouseAdNetwork::Running()->initialized());
    EXPECT_TRUE(OnBoot());
    // The check above ran about 2.9 seconds after consent, and these 0.2 seconds pass the 3 second
    // mark, so the delay is pinned from both sides.
    Seconds(0.2);
    EXPECT_FALSE(OnBoot());
  }
}

TEST_F(BootTest, PrivacyPolicyOpensTheSetPage) {
  Build(true);
  Frames(1);
  boot->OnUserClickPrivacyPolicy();
  // Must stop the test here, since back() on an empty list is undefined.
  ASSERT_FALSE(engine::Application::openedURLs().empty());
  EXPECT_EQ(engine::Application::openedURLs().back(), "https://example.com/privacy");
  // Reading the policy is not an answer, so the question stays open.
  EXPECT_TRUE(boot->GDPR_Popup->activeSelf());
}

TEST_F(BootTest, TheSdkRequestCarriesTheDebugSettings) {
  Build(false);
  Frames(3);
  // Four hashed ids of 32 uppercase hexadecimal digits.
  ASSERT_EQ(boot->deviceIds.size(), 4u);
  for (const std::string& id : boot->deviceIds) {
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos) << id;
  }
  EXPECT_TRUE(boot->Initialized());
  // The SDK settled consent itself, so the popup's own key is never written.
  EXPECT_FALSE(engine::Prefs::HasKey("npa"));
}

TEST_F(BootTest, AnAnswerGivenTwiceStartsTheServicesOnce) {
  Build(true);
  Frames(1);
  boot->OnUserClickAccept();
  // The second answer still overwrites the first: Accept stores 0, Cancel then stores 1, while the
  // services are not started again.
  boot->OnUserClickCancel();
  EXPECT_EQ(engine::Prefs::GetInt("npa", -1), 1);
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "started already"));
}

TEST_F(BootTest, ASplashDelayOutsideTheRangeIsTakenAtTheNearestEnd) {
  // A stored answer keeps the popup away, which would otherwise stop the clock and the delay with
  // it.
  engine::Prefs::SetInt("npa", 0);
  Build(true);
  boot->loadingDelay = 60;
  Frames(1);
  EXPECT_EQ(boot->loadingDelay, Loading::kMaxDelay);
  EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "loadingDelay 60"));
  // Were 60 used as given, the boot scene would still be showing at this point.
  Seconds(10.2);
  EXPECT_FALSE(OnBoot());
}

}  // namespace
}  // namespace game
