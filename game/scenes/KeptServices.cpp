#include "game/scenes/KeptServices.h"

#include "game/screens/ScreenFade.h"
#include "game/services/AdMediation.h"
#include "game/services/FirebaseManager.h"
#include "game/services/GenericSingletonClass.h"
#include "game/services/TaskHandler.h"
#include "game/services/TavrinSDK.h"
#include "game/world/AudioManager.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"

namespace game {

void MakeServicesObject() {
  engine::Engine& e = engine::Engine::Current();
  engine::GameObject* services = e.CreateGameObject("Services");
  // The mediation first, so the facade finds it instead of making its own.
  services->AddComponent<AdMediation>();
  services->AddComponent<TavrinSDK>();
  services->AddComponent<TaskHandler>();
}

void MakeMusicHolder() {
  AudioManager::Make();
}

void MakeScreenFade() {
  if (!engine::Engine::Current().FindObjectOfType<ScreenFade>()) ScreenFade::Make();
}

void StartKeptServices() {
  engine::Engine& e = engine::Engine::Current();
  {
    engine::Engine::ConstructionScope scope(e);
    MakeServicesObject();
    MakeMusicHolder();
    MakeScreenFade();
  }
  // Their creation steps have kept them across loads; start them as the boot scene does.
  GenericSingletonClass<TavrinSDK>::Instance()->ServerInitialized();
  GenericSingletonClass<FirebaseManager>::Instance()->InstantiateFirebase();
}

}  // namespace game
