#include "game/scenes/MenuSceneKit.h"
#include "game/scenes/MenuScenes.h"
#include "game/scenes/MenuSettings.h"
#include "game/screens/Loading.h"
#include "game/screens/MenuNavigator.h"
#include "game/services/AdMediation.h"
#include "game/services/TaskHandler.h"
#include "game/services/TavrinSDK.h"
#include "game/world/AudioManager.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Image.h"
#include "platform/engine/Synth.h"
#include "platform/engine/Transform.h"

namespace game {

namespace {

using engine::Color;
using K = MenuSceneKit;

std::shared_ptr<const engine::AudioClip> Tune(const char* name, std::initializer_list<int> notes,
                                              float seconds, engine::Synth::Waveform wave) {
  std::vector<std::vector<float>> parts;
  for (int note : notes)
    parts.push_back(engine::Synth::Tone(engine::Synth::NoteFrequency(note), seconds, wave, 0.2f));
  return engine::AudioClip::Create(name, engine::Synth::Concat(parts));
}

// The music holder is kept across loads; it brings every clip the scenes play.
void MusicHolder() {
  engine::GameObject* o = K::Make("AudioManager");
  auto* audio = o->AddComponent<AudioManager>();
  auto* loop = K::Make("Music", &o->transform())->AddComponent<engine::AudioSource>();
  loop->loop = true;
  loop->playOnAwake = false;
  audio->loopAudioSource = loop;
  auto* single = K::Make("Sound", &o->transform())->AddComponent<engine::AudioSource>();
  single->playOnAwake = false;
  audio->singleAudioSource = single;
  using W = engine::Synth::Waveform;
  audio->menuClip = Tune("MenuLoop", {67, 71, 74, 71, 69, 72, 76, 72}, 0.35f, W::Sine);
  audio->gamePlayClip = Tune("GamePlayLoop", {60, 64, 67, 64, 62, 65, 69, 65}, 0.3f, W::Triangle);
  audio->levelCompleteClip = Tune("LevelComplete", {72, 76, 79, 84}, 0.18f, W::Square);
}

}  // namespace

void BuildBootScene(engine::Scene&) {
  const MenuSettings& settings = MenuSettings::Get();

  // The ad facade, its mediation and the timed tasks live on one kept object.
  engine::GameObject* services = K::Make("Services");
  services->AddComponent<AdMediation>();
  services->AddComponent<TavrinSDK>();
  services->AddComponent<TaskHandler>();
  MusicHolder();
  K::CameraAndLight({0, 1, -10}, {0, 0, 0});

  engine::Transform& canvas = K::Canvas();
  engine::GameObject* boot = K::Make("Boot");
  auto* loading = boot->AddComponent<Loading>();
  loading->disableGoogleGdpr = settings.disableGoogleGdpr;
  loading->loadingDelay = settings.loadingDelay;
  loading->privacyPolicyUrl = settings.privacyPolicy;
  if (!settings.testDeviceIds.empty()) loading->deviceIds = settings.testDeviceIds;

  engine::GameObject* splash = K::Panel(canvas, "Splash", {1920, 1080}, Color::Hex(0xf6e3c8));
  splash->GetComponent<engine::Image>()->SetCornerRadius(0);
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
  K::ButtonTo(p, "AcceptButton", "Accept", {-220, -160}, loading, "OnUserClickAccept");
  K::ButtonTo(p, "CancelButton", "No, thanks", {220, -160}, loading, "OnUserClickCancel");
  K::ButtonTo(p, "PrivacyPolicyButton", "Privacy policy", {0, -290}, loading,
              "OnUserClickPrivacyPolicy", {}, {420, 90});
  loading->GDPR_Popup = popup;
  K::Make("MenuNavigator")->AddComponent<MenuNavigator>()->modals = {popup};
}

}  // namespace game
