#include "game/scenes/KeptServices.h"

#include <initializer_list>
#include <memory>
#include <vector>

#include "game/services/AdMediation.h"
#include "game/services/FirebaseManager.h"
#include "game/services/GenericSingletonClass.h"
#include "game/services/TaskHandler.h"
#include "game/services/TavrinSDK.h"
#include "game/world/AudioManager.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/audio/Synth.h"

namespace game {

namespace {
std::shared_ptr<const engine::AudioClip> Tune(const char* name, std::initializer_list<int> notes,
                                              float seconds, engine::Synth::Waveform wave) {
  std::vector<std::vector<float>> parts;
  for (int note : notes)
    parts.push_back(engine::Synth::Tone(engine::Synth::NoteFrequency(note), seconds, wave, 0.2f));
  return engine::AudioClip::Create(name, engine::Synth::Concat(parts));
}
}  // namespace

void MakeServicesObject() {
  engine::Engine& e = engine::Engine::Current();
  engine::GameObject* services = e.CreateGameObject("Services");
  // The mediation first, so the facade finds it instead of making its own.
  services->AddComponent<AdMediation>();
  services->AddComponent<TavrinSDK>();
  services->AddComponent<TaskHandler>();
}

void MakeMusicHolder() {
  engine::Engine& e = engine::Engine::Current();
  engine::GameObject* o = e.CreateGameObject("AudioManager");
  auto* audio = o->AddComponent<AudioManager>();
  auto* loop = e.CreateGameObject("Music", &o->transform())->AddComponent<engine::AudioSource>();
  loop->loop = true;
  loop->playOnAwake = false;
  audio->loopAudioSource = loop;
  auto* single = e.CreateGameObject("Sound", &o->transform())->AddComponent<engine::AudioSource>();
  single->playOnAwake = false;
  audio->singleAudioSource = single;
  using W = engine::Synth::Waveform;
  audio->menuClip = Tune("MenuLoop", {67, 71, 74, 71, 69, 72, 76, 72}, 0.35f, W::Sine);
  audio->gamePlayClip = Tune("GamePlayLoop", {60, 64, 67, 64, 62, 65, 69, 65}, 0.3f, W::Triangle);
  audio->levelCompleteClip = Tune("LevelComplete", {72, 76, 79, 84}, 0.18f, W::Square);
}

void StartKeptServices() {
  engine::Engine& e = engine::Engine::Current();
  {
    engine::Engine::ConstructionScope scope(e);
    MakeServicesObject();
    MakeMusicHolder();
  }
  // Their creation steps have kept them across loads; start them as the boot scene does.
  GenericSingletonClass<TavrinSDK>::Instance()->ServerInitialized();
  GenericSingletonClass<FirebaseManager>::Instance()->InstantiateFirebase();
}

}  // namespace game
