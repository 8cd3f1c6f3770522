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
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace game {

namespace {

// The facade's debug panel: a canvas of its own under the services, over every scene's, hidden
// until the debugger is on. Its first child is the strip the facade moves out of the banner's
// way; the text collects the facade's and the mediation's status lines.
void MakeDebugPanel(TavrinSDK& sdk, engine::Transform& services) {
  engine::Engine& e = engine::Engine::Current();
  engine::GameObject* panel = e.CreateGameObject("DebugPanel", &services);
  panel->AddComponent<engine::RectTransform>();
  panel->AddComponent<engine::CanvasScaler>();
  panel->AddComponent<engine::Canvas>()->SetSortOrder(9000);
  engine::GameObject* strip = e.CreateGameObject("Strip", &panel->transform());
  auto* rect = strip->AddComponent<engine::RectTransform>();
  rect->SetSizeDelta({0, 240});
  strip->AddComponent<engine::Image>(engine::Color(0, 0, 0, 0.6f))->SetRaycastTarget(false);
  engine::GameObject* textObject = e.CreateGameObject("DebugText", &strip->transform());
  textObject->AddComponent<engine::RectTransform>()->Stretch();
  auto* text = textObject->AddComponent<engine::Text>();
  text->SetFontSize(26);
  text->SetColor(engine::Color(1, 1, 1, 1));
  text->SetAlignment(engine::Text::Alignment::LowerLeft);
  text->SetRaycastTarget(false);
  sdk.DebugPanel = panel;
  sdk.DebugText = text;
  panel->SetActive(false);
}

}  // namespace

void MakeServicesObject() {
  engine::Engine& e = engine::Engine::Current();
  engine::GameObject* services = e.CreateGameObject("Services");
  // The mediation first, so the facade finds it instead of making its own.
  services->AddComponent<AdMediation>();
  auto* sdk = services->AddComponent<TavrinSDK>();
  services->AddComponent<TaskHandler>();
  MakeDebugPanel(*sdk, services->transform());
  if (TavrinSDK::debuggerAtStart) sdk->EnableDebugger(true);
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
