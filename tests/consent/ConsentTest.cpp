/*
 * Drives the consent service frame by frame and checks the answers, the status and what is stored.
 * A test sets the player's situation with ApplySetting, asks for an update and then a form, and
 * steps the engine so that the waiting answers reach their callbacks. The order matters: a form
 * asked for before any update is answered with an error. Settings and the count of forms shown go
 * with the engine, while the player's decision lives in Prefs, so a new engine over the same Prefs
 * acts as a second run of the game.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/consent/Consent.h"
#include "platform/consent/ConsentService.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/storage/Prefs.h"

namespace consent {
namespace {

constexpr double kFrame = 1.0 / 60.0;
// Request lists this id as a test device; the debug geography takes effect only when the deviceId
// setting holds the same id.
constexpr const char* kDevice = "0123456789ABCDEF0123456789ABCDEF";

class ConsentTest : public ::testing::Test {
 protected:
  ConsentTest() { engine::Prefs::Install(nullptr); }
  ~ConsentTest() override {
    // The engine goes before the store is replaced, so nothing it runs is still using the old one.
    engine_.reset();
    engine::Prefs::Install(nullptr);
  }

  // ApplySetting returns an empty string when it takes the setting and a message when it refuses.
  // A failure here leaves only Set; the test goes on, marked as failed.
  void Set(const char* key, const char* value) { ASSERT_EQ(ApplySetting(key, value), ""); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_->Step(kFrame);
  }

  // called tells an answer without an error from no answer yet, since error is empty in both.
  struct Answer {
    bool called = false;
    std::optional<std::string> error;
  };
  // A null error means success. The callback keeps a reference to the Answer, so that object must
  // still exist when the answer is delivered; the message is copied out.
  static ErrorCallback Record(Answer& a) {
    return [&a](const FormError* e) {
      a.called = true;
      if (e) a.error = e->message;
    };
  }
  ConsentRequestParameters Request(DebugGeography g = DebugGeography::Disabled) {
    ConsentRequestParameters r;
    r.consentDebugSettings.debugGeography = g;
    r.consentDebugSettings.testDeviceHashedIds = {kDevice};
    return r;
  }
  // Update, then the form, a frame each; returns the two answers.
  std::pair<Answer, Answer> UpdateThenForm(const ConsentRequestParameters& r) {
    // The callbacks write to these locals by reference, which works because the frames that
    // deliver them are stepped before the return.
    Answer update, form;
    ConsentInformation::Update(r, Record(update));
    Frames(1);
    // After a failed update the form is not asked for, and its answer comes back with called still
    // false.
    if (update.called && !update.error) {
      ConsentForm::LoadAndShowConsentFormIfRequired(Record(form));
      Frames(1);
    }
    return {update, form};
  }

  std::unique_ptr<engine::Engine> engine_ = std::make_unique<engine::Engine>();
};

TEST_F(ConsentTest, AnswersComeInALaterFrameNeverInsideTheCall) {
  Answer a;
  ConsentInformation::Update(Request(), Record(a));
  // Neither the callback nor the status has moved yet: the update takes effect with its delivery,
  // one frame later.
  EXPECT_FALSE(a.called);
  EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Unknown);
  Frames(1);
  EXPECT_TRUE(a.called);
  EXPECT_FALSE(a.error);
}

TEST_F(ConsentTest, AnAnswerToAnOwnerThatIsGoneIsDropped) {
  Answer a;
  engine::GameObject* owner = engine_->CreateGameObject("Boot");
  const engine::ObjectHandle handle = owner->handle();
  ConsentInformation::Update(Request(), Record(a), handle);
  ConsentForm::LoadAndShowConsentFormIfRequired(Record(a), handle);
  // The boot scene goes before the answers are delivered.
  engine_->Destroy(owner);
  engine_->Step(0);  // destruction happens at the end of this frame, after the dispatch
  // Those first two answers may have arrived while the owner still existed, so the record is
  // wiped. From here the handle names a destroyed object.
  a = {};
  ConsentInformation::Update(Request(), Record(a), handle);
  // One frame is enough to deliver an answer, so after two a missing call means it was dropped and
  // not just late.
  Frames(2);
  EXPECT_FALSE(a.called);
}

// Each row: settings, then one update and one form; what the player and the store end with.
struct Row {
  const char* name;
  std::vector<std::pair<const char*, const char*>> settings;
  DebugGeography geography;
  // Empty means the call must be answered without an error, not that no answer is expected.
  std::optional<std::string> updateError;
  std::optional<std::string> formError;
  ConsentStatus status;
  bool canRequestAds;
  int formsShown;
  std::string purposes;  // stored consent string, "" when none
};

// Obtained means the player answered, not that they agreed. A reject stores eleven zeros and still
// lets ads be requested, while closing the form leaves the status Required, stores nothing and
// allows no ads.
TEST_F(ConsentTest, DecisionsFromSettingsAndRequest) {
  const std::vector<Row> rows = {
      {"accept in the EEA",
       {},
       DebugGeography::Disabled,
       {},
       {},
       ConsentStatus::Obtained,
       true,
       1,
       "11111111111"},
      {"reject",
       {{"form", "reject"}},
       DebugGeography::Disabled,
       {},
       {},
       ConsentStatus::Obtained,
       true,
       1,
       "00000000000"},
      {"closed unanswered",
       {{"form", "close"}},
       DebugGeography::Disabled,
       {},
       {},
       ConsentStatus::Required,
       false,
       1,
       ""},
      {"outside the EEA",
       {{"region", "other"}},
       DebugGeography::Disabled,
       {},
       {},
       ConsentStatus::NotRequired,
       true,
       0,
       ""},
      {"update fails",
       {{"updateError", "Network error"}},
       DebugGeography::Disabled,
       "Network error",
       {},
       ConsentStatus::Unknown,
       false,
       0,
       ""},
      {"form fails",
       {{"formError", "Form unavailable"}},
       DebugGeography::Disabled,
       {},
       "Form unavailable",
       ConsentStatus::Required,
       false,
       0,
       ""},
      // The debug geography counts only on a listed test device.
      {"debug geography, not a test device",
       {},
       DebugGeography::NotEEA,
       {},
       {},
       ConsentStatus::Obtained,
       true,
       1,
       "11111111111"},
      {"debug geography on a test device",
       {{"deviceId", kDevice}},
       DebugGeography::NotEEA,
       {},
       {},
       ConsentStatus::NotRequired,
       true,
       0,
       ""},
      {"debug EEA on a test device abroad",
       {{"deviceId", kDevice}, {"region", "other"}},
       DebugGeography::EEA,
       {},
       {},
       ConsentStatus::Obtained,
       true,
       1,
       "11111111111"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new engine and a newly installed store for each row, so no setting, decision or form count
    // carries over; formsShown therefore counts this row alone.
    engine_ = std::make_unique<engine::Engine>();
    engine::Prefs::Install(nullptr);
    for (auto& [k, v] : row.settings) Set(k, v);
    auto [update, form] = UpdateThenForm(Request(row.geography));
    EXPECT_TRUE(update.called);
    EXPECT_EQ(update.error, row.updateError);
    // With an update error there is no form answer to check, though the status, ads and store
    // checks below still apply.
    if (!row.updateError) {
      EXPECT_TRUE(form.called);
      EXPECT_EQ(form.error, row.formError);
    }
    EXPECT_EQ(ConsentInformation::GetConsentStatus(), row.status);
    EXPECT_EQ(ConsentInformation::CanRequestAds(), row.canRequestAds);
    // Tells a form that was shown from a form call merely answered: outside the EEA the callback
    // comes without an error, yet the count is 0.
    EXPECT_EQ(ConsentService::Running()->formsShown(), row.formsShown);
    EXPECT_EQ(engine::Prefs::GetString(kPurposeConsentsKey, ""), row.purposes);
  }
}

TEST_F(ConsentTest, AnAnswerFromAnEarlierRunHoldsWithoutAForm) {
  // With default settings the player is in the EEA and accepts, so this run leaves a decision in
  // the store.
  UpdateThenForm(Request());
  // A new run over the same store.
  engine_ = std::make_unique<engine::Engine>();
  auto [update, form] = UpdateThenForm(Request());
  EXPECT_TRUE(form.called);
  EXPECT_FALSE(form.error);
  EXPECT_EQ(ConsentService::Running()->formsShown(), 0);
  EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Obtained);
  // The fallback of -1 cannot be mistaken for a stored 0 or 1, so a missing key fails here.
  EXPECT_EQ(engine::Prefs::GetInt(kGdprAppliesKey, -1), 1);

  // Reset removes the stored decision, so the same engine has to ask again. Its count goes from 0
  // to 1, as the stored decision had spared this run a form.
  ConsentInformation::Reset();
  EXPECT_FALSE(engine::Prefs::HasKey(kPurposeConsentsKey));
  UpdateThenForm(Request());
  EXPECT_EQ(ConsentService::Running()->formsShown(), 1);
}

// The form call still succeeds, so a caller waiting on it can go on; the refusal shows only in
// CanRequestAds.
TEST_F(ConsentTest, UnderAgeGetsNoFormAndNoConsent) {
  ConsentRequestParameters r = Request();
  r.tagForUnderAgeOfConsent = true;
  auto [update, form] = UpdateThenForm(r);
  EXPECT_TRUE(form.called);
  EXPECT_FALSE(form.error);
  EXPECT_EQ(ConsentService::Running()->formsShown(), 0);
  EXPECT_FALSE(ConsentInformation::CanRequestAds());
}

TEST_F(ConsentTest, FormBeforeAnyUpdateIsAnError) {
  Answer form;
  ConsentForm::LoadAndShowConsentFormIfRequired(Record(form));
  Frames(1);
  // Must stop here when there is no error, because the next line reads through the optional.
  ASSERT_TRUE(form.error);
  EXPECT_NE(form.error->find("not been updated"), std::string::npos);
}

TEST_F(ConsentTest, BadSettingsAreNamedAndChangeNothing) {
  EXPECT_NE(ApplySetting("fill", "1").find("unknown setting \"fill\""), std::string::npos);
  EXPECT_NE(ApplySetting("form", "maybe").find("\"maybe\""), std::string::npos);
  EXPECT_NE(ApplySetting("region", "mars").find("\"mars\""), std::string::npos);
  // The refused values left the defaults in place: inside the EEA, with the form accepted.
  EXPECT_TRUE(ConsentService::Running()->settings().inEea);
  EXPECT_EQ(ConsentService::Running()->settings().form, ConsentService::Answer::Accept);
  // A real error text is set first, so the next call shows that "none" clears it to empty and is
  // not kept as a message.
  Set("updateError", "x");
  Set("updateError", "none");
  EXPECT_EQ(ConsentService::Running()->settings().updateError, "");
}

TEST(ConsentNames, StatusAndGeographyNames) {
  EXPECT_EQ(ConsentStatusName(ConsentStatus::Unknown), "UNKNOWN");
  EXPECT_EQ(ConsentStatusName(ConsentStatus::NotRequired), "NOT_REQUIRED");
  EXPECT_EQ(ConsentStatusName(ConsentStatus::Required), "REQUIRED");
  EXPECT_EQ(ConsentStatusName(ConsentStatus::Obtained), "OBTAINED");
  EXPECT_EQ(DebugGeographyName(DebugGeography::NotEEA), "NOT_EEA");
}

}  // namespace
}  // namespace consent
