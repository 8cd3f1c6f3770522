/*
 * Builds the boot scene: a splash, a privacy question and the Loading component that is given
 * both. Loading is added before the widgets, because the three popup buttons take it as their
 * target. It gets its settings from MenuSettings at once, and the splash and the popup after each
 * has been built.
 */
#include "game/scenes/KeptServices.h"
#include "game/scenes/MenuSceneKit.h"
#include "game/scenes/MenuScenes.h"
#include "game/scenes/MenuSettings.h"
#include "game/screens/Loading.h"
#include "game/screens/MenuNavigator.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/storage/Prefs.h"
#include "platform/engine/ui/Image.h"

namespace game {

namespace {

using engine::Color;
using K = MenuSceneKit;

}  // namespace

void BuildBootScene(engine::Scene&) {
  const MenuSettings& settings = MenuSettings::Get();

  // The ad facade, its mediation and the timed tasks live on one kept object.
  MakeServicesObject();
  MakeMusicHolder();
  MakeScreenFade();
  K::CameraAndLight({0, 1, -10}, {0, 0, 0});

  engine::Transform& canvas = K::Canvas();
  engine::GameObject* boot = K::Make("Boot");
  auto* loading = boot->AddComponent<Loading>();
  loading->disableGoogleGdpr = settings.disableGoogleGdpr;
  loading->loadingDelay = settings.loadingDelay;
  loading->privacyPolicyUrl = settings.privacyPolicy;
  // An empty list leaves the ids that Loading starts with in place.
  if (!settings.testDeviceIds.empty()) loading->deviceIds = settings.testDeviceIds;

  engine::GameObject* splash = K::Backdrop(canvas, "Splash", Color::Hex(0xf6e3c8));
  K::Label(splash->transform(), "Title", "Kitchen Courier", {0, 120}, {1400, 200}, 120);
  K::Label(splash->transform(), "Tagline", "Cook it. Ride it. Deliver it.", {0, -60}, {1200, 100});
  loading->splashBg = splash;

  engine::GameObject* popup = K::Panel(canvas, "GDPR_Popup", {1200, 700}, K::kPanel);
  engine::Transform& p = popup->transform();
  K::Label(p, "Title", "Your privacy", {0, 250}, {1000, 110}, 64);
  K::Label(p, "Message",
           "We use ads to keep Kitchen Courier free. May our ad partners use your data to show "
           "you ads that suit you?",
           {0, 70}, {1050, 240}, 40);
  // ButtonTo takes the handler's name as a string, so the compiler cannot catch a name that is
  // misspelt here or renamed in Loading.
  K::ButtonTo(p, "AcceptButton", "Accept", {-220, -160}, loading, "OnUserClickAccept");
  K::ButtonTo(p, "CancelButton", "No, thanks", {220, -160}, loading, "OnUserClickCancel");
  K::ButtonTo(p, "PrivacyPolicyButton", "Privacy policy", {0, -290}, loading,
              "OnUserClickPrivacyPolicy", {}, {420, 90});
  loading->GDPR_Popup = popup;
  // The popup is the only entry in the navigator's modals; the splash is not listed.
  K::Make("MenuNavigator")->AddComponent<MenuNavigator>()->modals = {popup};
  // The notice is made last and only when the store has a problem text to show.
  if (const std::string& why = engine::Prefs::Store().saveProblem(); !why.empty())
    K::SaveProblemNotice(why);
}

}  // namespace game
