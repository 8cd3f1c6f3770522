/*
 * Answers consent requests from the values in settings_, with the preference store holding the
 * player's stored answer. The static calls find the running engine's service, which posts the work
 * to the main-thread dispatcher; AnswerUpdate or AnswerForm then decides the result and runs the
 * callback. An update has to succeed before the form can be asked for, since updated_ guards that
 * path. Both answers write status_, which CanRequestAds reads.
 */
#include "platform/consent/ConsentService.h"

#include <algorithm>

#include "platform/engine/core/Log.h"
#include "platform/engine/core/MainThreadDispatcher.h"
#include "platform/engine/storage/Prefs.h"

namespace consent {

namespace {

// These go out in FormError::errorCode: a forced update error, a form asked for before an update,
// and a forced form error.
constexpr int kInternalError = 1;
constexpr int kNotUpdated = 2;
constexpr int kFormUnavailable = 3;

}  // namespace

std::string_view DebugGeographyName(DebugGeography g) {
  switch (g) {
    case DebugGeography::Disabled:
      return "DISABLED";
    case DebugGeography::EEA:
      return "EEA";
    case DebugGeography::NotEEA:
      return "NOT_EEA";
  }
  // Reached only by a value outside the enumerators; with no default label, compilers can still
  // warn about a case that was left out.
  return "DISABLED";
}

std::string_view ConsentStatusName(ConsentStatus s) {
  switch (s) {
    case ConsentStatus::Unknown:
      return "UNKNOWN";
    case ConsentStatus::NotRequired:
      return "NOT_REQUIRED";
    case ConsentStatus::Required:
      return "REQUIRED";
    case ConsentStatus::Obtained:
      return "OBTAINED";
  }
  return "UNKNOWN";
}

ConsentService::ConsentService(engine::Engine&) {}

ConsentService* ConsentService::Running() {
  if (!engine::Engine::HasCurrent()) return nullptr;
  return &engine::Engine::Current().System<ConsentService>();
}

// Each value is checked before anything is stored, which is why a refused setting leaves the old
// one in force. An empty return means success, so textOrNone returns an empty string after
// storing.
std::string ConsentService::ApplySetting(std::string_view key, std::string_view value) {
  auto textOrNone = [&](std::string& field) {
    field = value == "none" ? std::string() : std::string(value);
    return std::string();
  };
  if (key == "updateError") return textOrNone(settings_.updateError);
  if (key == "formError") return textOrNone(settings_.formError);
  if (key == "deviceId") return textOrNone(settings_.deviceId);
  if (key == "form") {
    if (value == "accept")
      settings_.form = Answer::Accept;
    else if (value == "reject")
      settings_.form = Answer::Reject;
    else if (value == "close")
      settings_.form = Answer::Close;
    else
      return "consent: form takes accept, reject or close, not \"" + std::string(value) + "\"";
    return {};
  }
  if (key == "region") {
    if (value == "eea")
      settings_.inEea = true;
    else if (value == "other")
      settings_.inEea = false;
    else
      return "consent: region takes eea or other, not \"" + std::string(value) + "\"";
    return {};
  }
  return "consent: unknown setting \"" + std::string(key) +
         "\" (updateError, formError, form, region, deviceId)";
}

void ConsentService::Update(const ConsentRequestParameters& request, ErrorCallback onUpdated,
                            engine::ObjectHandle owner) {
  // Recorded at once, so lastRequest() shows the request before its answer arrives and also when
  // the update later fails.
  lastRequest_ = request;
  // The answer is worked out when it is delivered, so settings changed in between count.
  engine::MainThreadDispatcher::Post(
      [request, onUpdated = std::move(onUpdated)] {
        // The service is looked up again at delivery instead of capturing this, because the engine
        // may have gone by then; in that case the callback is not run.
        if (ConsentService* self = Running()) self->AnswerUpdate(request, onUpdated);
      },
      owner);
}

void ConsentService::AnswerUpdate(const ConsentRequestParameters& request,
                                  const ErrorCallback& onUpdated) {
  // A failed update leaves status_ and updated_ as they were, so an earlier success still counts.
  // The error lives on the stack, so the callback must copy what it wants to keep.
  if (!settings_.updateError.empty()) {
    FormError error{kInternalError, settings_.updateError};
    if (onUpdated) onUpdated(&error);
    return;
  }
  bool inEea = settings_.inEea;
  const ConsentDebugSettings& debug = request.consentDebugSettings;
  const auto& ids = debug.testDeviceHashedIds;
  // An unset device id matches nothing, even if the list holds an empty entry. With region
  // "other", a listed id and debug geography EEA, inEea becomes true.
  const bool testDevice = !settings_.deviceId.empty() &&
                          std::find(ids.begin(), ids.end(), settings_.deviceId) != ids.end();
  if (testDevice && debug.debugGeography != DebugGeography::Disabled)
    inEea = debug.debugGeography == DebugGeography::EEA;

  engine::Prefs::SetInt(kGdprAppliesKey, inEea ? 1 : 0);
  underAge_ = request.tagForUnderAgeOfConsent;
  // The region is decided first, so a stored answer makes no difference outside it. Inside it a
  // non-empty string counts as an answer whatever its digits, except for a player tagged under
  // age, who stays at Required.
  if (!inEea)
    status_ = ConsentStatus::NotRequired;
  else if (!underAge_ && !engine::Prefs::GetString(kPurposeConsentsKey, "").empty())
    status_ = ConsentStatus::Obtained;
  else
    status_ = ConsentStatus::Required;
  // State is complete before the callback runs, so the callback can already read the new status.
  updated_ = true;
  if (onUpdated) onUpdated(nullptr);
}

void ConsentService::LoadAndShowConsentFormIfRequired(ErrorCallback onDismissed,
                                                      engine::ObjectHandle owner) {
  engine::MainThreadDispatcher::Post(
      [onDismissed = std::move(onDismissed)] {
        if (ConsentService* self = Running()) self->AnswerForm(onDismissed);
      },
      owner);
}

void ConsentService::AnswerForm(const ErrorCallback& onDismissed) {
  auto fail = [&](int code, std::string message) {
    FormError error{code, std::move(message)};
    if (onDismissed) onDismissed(&error);
  };
  // This check must come first: the status is still Unknown before an update, and the next test
  // would take that for a form that is not needed.
  if (!updated_) return fail(kNotUpdated, "the consent information has not been updated");
  // A player under the age of consent cannot give it: no form, and consent stays required.
  if (status_ != ConsentStatus::Required || underAge_) {
    if (onDismissed) onDismissed(nullptr);
    return;
  }
  // Tested only once a form is really due, so a forced form error stays unseen when consent is not
  // required or already obtained.
  if (!settings_.formError.empty()) return fail(kFormUnavailable, settings_.formError);

  ++formsShown_;
  // Obtained means answered, not agreed: a rejection stores eleven zeros and still ends in
  // Obtained. Close stores nothing and leaves Required, so the next request shows the form again.
  switch (settings_.form) {
    case Answer::Accept:
      engine::Prefs::SetString(kPurposeConsentsKey, std::string(kPurposeCount, '1'));
      status_ = ConsentStatus::Obtained;
      break;
    case Answer::Reject:
      engine::Prefs::SetString(kPurposeConsentsKey, std::string(kPurposeCount, '0'));
      status_ = ConsentStatus::Obtained;
      break;
    case Answer::Close:
      break;
  }
  // Closing without an answer also reports no error, so callers have to ask for the status to
  // learn the outcome.
  if (onDismissed) onDismissed(nullptr);
}

bool ConsentService::CanRequestAds() const {
  return status_ == ConsentStatus::Obtained || status_ == ConsentStatus::NotRequired;
}

// The settings, the form count and the last request survive. Until another update succeeds, asking
// for the form gives the not-updated error.
void ConsentService::Reset() {
  engine::Prefs::DeleteKey(kPurposeConsentsKey);
  engine::Prefs::DeleteKey(kGdprAppliesKey);
  status_ = ConsentStatus::Unknown;
  updated_ = false;
  underAge_ = false;
}

// ------------------------------------------------------------------ the SDK's calls

void ConsentInformation::Update(const ConsentRequestParameters& request, ErrorCallback onUpdated,
                                engine::ObjectHandle owner) {
  // With no engine there is no dispatcher to answer through, so the callback is dropped and only
  // the log tells of it.
  if (ConsentService* s = ConsentService::Running()) {
    s->Update(request, std::move(onUpdated), owner);
    return;
  }
  engine::Log::Error("consent: no engine runs; the information update is not made");
}

ConsentStatus ConsentInformation::GetConsentStatus() {
  ConsentService* s = ConsentService::Running();
  return s ? s->status() : ConsentStatus::Unknown;
}

bool ConsentInformation::CanRequestAds() {
  ConsentService* s = ConsentService::Running();
  return s && s->CanRequestAds();
}

void ConsentInformation::Reset() {
  if (ConsentService* s = ConsentService::Running()) s->Reset();
}

void ConsentForm::LoadAndShowConsentFormIfRequired(ErrorCallback onDismissed,
                                                   engine::ObjectHandle owner) {
  if (ConsentService* s = ConsentService::Running()) {
    s->LoadAndShowConsentFormIfRequired(std::move(onDismissed), owner);
    return;
  }
  engine::Log::Error("consent: no engine runs; the consent form is not shown");
}

std::string ApplySetting(std::string_view key, std::string_view value) {
  ConsentService* s = ConsentService::Running();
  if (!s) return "consent: no engine runs";
  return s->ApplySetting(key, value);
}

}  // namespace consent
