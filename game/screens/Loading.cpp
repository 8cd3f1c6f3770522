/*
 * Settles consent, then starts the services and loads the menu. Start goes either straight to the
 * game's own check or through the consent SDK, whose callbacks only raise a flag that Update acts
 * on in a later frame. A refusal or failure there leads to the same check, which uses a stored
 * answer or shows the popup. All paths meet in Initialize, which starts the services before the
 * splash delay begins.
 */
#include "game/screens/Loading.h"

#include <algorithm>
#include <cmath>

#include "game/progress/GameConstants.h"
#include "game/services/FirebaseManager.h"
#include "game/services/TavrinSDK.h"
#include "platform/engine/core/Application.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/storage/Prefs.h"

namespace game {

void Loading::Describe(engine::TypeBuilder<Loading>& t) {
  t.Op("OnUserClickAccept", &Loading::OnUserClickAccept)
      .Op("OnUserClickCancel", &Loading::OnUserClickCancel)
      .Op("OnUserClickPrivacyPolicy", &Loading::OnUserClickPrivacyPolicy)
      .Field("disableGoogleGdpr", &Loading::disableGoogleGdpr)
      .Field("loadingDelay", &Loading::loadingDelay)
      .Field("GDPR_Popup", &Loading::GDPR_Popup)
      .Field("splashBg", &Loading::splashBg)
      .Field("_doInitialize", &Loading::_doInitialize)
      .Field("_gdprFailed", &Loading::_gdprFailed)
      .Getter("deviceIds.size",
              [](const Loading& l) { return static_cast<int64_t>(l.deviceIds.size()); })
      .Field("privacyPolicyUrl", &Loading::privacyPolicyUrl)
      .Field("initialized", &Loading::initialized_);
}

void Loading::Start() {
  engine::Prefs::SetFloat("gamecompleted", 0);
  engine::Time::SetTimeScale(1);
  // Finiteness is tested on its own because comparisons with NaN are false and would let it
  // through. A delay of 15 becomes 10 and 0.5 becomes 2; NaN and infinity become 2.
  if (!std::isfinite(loadingDelay) || loadingDelay < kMinDelay || loadingDelay > kMaxDelay) {
    const float safe =
        std::isfinite(loadingDelay) ? std::clamp(loadingDelay, kMinDelay, kMaxDelay) : kMinDelay;
    engine::Log::Warning("boot: loadingDelay {} is outside {} to {} seconds; using {}",
                         loadingDelay, kMinDelay, kMaxDelay, safe);
    loadingDelay = safe;
  }
  // With the SDK switched off its callbacks never come, so the game's own check runs at once.
  if (disableGoogleGdpr) {
    CheckForGdpr();
    return;
  }
  consent::ConsentRequestParameters request;
  request.tagForUnderAgeOfConsent = false;
  request.consentDebugSettings.debugGeography = consent::DebugGeography::NotEEA;
  request.consentDebugSettings.testDeviceHashedIds = deviceIds;
  // The answers are bound to this component: a boot scene gone by then hears nothing.
  consent::ConsentInformation::Update(
      request, [this](const consent::FormError* e) { OnConsentInfoUpdated(e); }, handle());
}

void Loading::OnConsentInfoUpdated(const consent::FormError* consentError) {
  // An error does not stop the boot: the flag makes Update fall back to the stored answer or the
  // popup.
  if (consentError) {
    _gdprFailed = true;
    engine::Log::Error("consent: the information update failed: {}", consentError->message);
    return;
  }
  consent::ConsentForm::LoadAndShowConsentFormIfRequired(
      [this](const consent::FormError* e) { OnConsentFormDismissed(e); }, handle());
}

void Loading::OnConsentFormDismissed(const consent::FormError* formError) {
  if (formError) {
    _gdprFailed = true;
    engine::Log::Error("consent: the consent form failed: {}", formError->message);
    return;
  }
  // A form that closed without error is not yet a permission, so the SDK is asked before the
  // services may start.
  if (consent::ConsentInformation::CanRequestAds()) {
    engine::Log::Info("TN>> Consent Status: {}",
                      consent::ConsentStatusName(consent::ConsentInformation::GetConsentStatus()));
    _doInitialize = true;
    return;
  }
  // Without this the boot scene would wait for ever; our own popup (or the stored answer)
  // settles it as after an error.
  engine::Log::Warning(
      "consent: the form closed but ads may not be requested ({}); asking with "
      "the game's own popup",
      consent::ConsentStatusName(consent::ConsentInformation::GetConsentStatus()));
  _gdprFailed = true;
}

void Loading::Update() {
  // Each flag is cleared before its call, so one answer is acted on once and not again in every
  // frame.
  if (_doInitialize) {
    _doInitialize = false;
    Initialize();
  }
  if (_gdprFailed) {
    _gdprFailed = false;
    CheckForGdpr();
  }
}

void Loading::CheckForGdpr() {
  // -1 stands for no answer yet; 0 and 1, the values Answer writes, both count as settled and skip
  // the popup.
  if (engine::Prefs::GetInt("npa", -1) != -1) {
    Initialize();
    return;
  }
  if (GDPR_Popup) GDPR_Popup->SetActive(true);
  // Game time stands still while the popup waits; Answer sets it going again.
  engine::Time::SetTimeScale(0);
}

void Loading::Answer(const char* npa, int npaValue) {
  engine::Prefs::SetString("npa", npa);
  // This integer is what CheckForGdpr reads on the next start, so the player is not asked twice.
  engine::Prefs::SetInt("npa", npaValue);
  if (GDPR_Popup) GDPR_Popup->SetActive(false);
  // Time must run again before Initialize, because the splash delay is counted in game time and
  // would not end at scale 0.
  engine::Time::SetTimeScale(1);
  Initialize();
  engine::Prefs::SetInt("isConsentBox", 1);
}

void Loading::OnUserClickAccept() {
  // Accepting stores 0 and declining stores 1; either way the game goes on to the menu.
  Answer("0", 0);
}
void Loading::OnUserClickCancel() {
  Answer("1", 1);
}

void Loading::OnUserClickPrivacyPolicy() {
  engine::Application::OpenURL(privacyPolicyUrl);
}

void Loading::Initialize() {
  // Services start once per run, whatever path (or second answer) leads here again.
  if (initialized_) {
    engine::Log::Info("boot: the services are started already");
    return;
  }
  // Set before the services are started, so a call that comes back here meanwhile finds the work
  // taken.
  initialized_ = true;
  GenericSingletonClass<TavrinSDK>::Instance()->ServerInitialized();
  GenericSingletonClass<FirebaseManager>::Instance()->InstantiateFirebase();
  StartCoroutine(StartGame());
}

engine::Routine Loading::StartGame() {
  if (splashBg) splashBg->SetActive(true);
  // The delay was brought within its limits in Start, before any path could reach this wait.
  co_await engine::WaitForSeconds(loadingDelay);
  // The scene after the boot scene in the build is the main menu.
  engine::SceneManager::LoadSceneAsync(GameConstants::MENU_SCENE);
}

}  // namespace game
