#pragma once
// The boot scene: settles the advertising consent through the consent SDK's form or the game's
// own popup, starts the ad facade and the analytics logger, shows the splash and, after a short
// delay, loads the main menu.

#include <string>
#include <vector>

#include "platform/consent/Consent.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Coroutine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace game {

class Loading : public engine::Behaviour {
  KC_TYPE(Loading)

 public:
  static constexpr float kMinDelay = 2;
  static constexpr float kMaxDelay = 10;

  bool disableGoogleGdpr = true;
  // Seconds of game time; a value outside 2 to 10 is taken at the nearest end, with a warning.
  float loadingDelay = 2;
  engine::Ref<engine::GameObject> GDPR_Popup;
  engine::Ref<engine::GameObject> splashBg;
  // Our test devices, hashed as the consent SDK wants them.
  std::vector<std::string> deviceIds = {
      "F02AE6C0BCDBFC9C031646B71D135967", "37A0A9FEFF6D48A4D7E0F43FBA350FB0",
      "42B1CFEB3A43DB298380C49F95DCADC0", "55388B6BA9CBE39F7DD4CA25D56AED36"};
  // The privacy-policy page, a setting.
  std::string privacyPolicyUrl;

  void Start() override;
  void Update() override;

  void OnUserClickAccept();
  void OnUserClickCancel();
  void OnUserClickPrivacyPolicy();

  bool Initialized() const { return initialized_; }
  static void Describe(engine::TypeBuilder<Loading>& t);

 private:
  void OnConsentInfoUpdated(const consent::FormError* consentError);
  void OnConsentFormDismissed(const consent::FormError* formError);
  void CheckForGdpr();
  void Answer(const char* npa, int npaValue);
  void Initialize();
  engine::Routine StartGame();

  bool _doInitialize = false;
  bool _gdprFailed = false;
  bool initialized_ = false;
};

}  // namespace game
