#pragma once
// Small scenes for the menu screens, made in the test from the real components: a fresh engine,
// an in-memory preference store, every scene name registered (empty), a loader overlay, a
// wait dialog, a fixed local clock, and the analytics events the screens log.

#include "tests/support/LogLines.h"
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/progress/GameConstants.h"
#include "game/screens/LevelLoader.h"
#include "game/screens/LocalDateTime.h"
#include "game/screens/RewardAdWait.h"
#include "game/services/FirebaseManager.h"
#include "game/services/GenericSingletonClass.h"
#include "game/services/TaskHandler.h"
#include "game/services/TavrinSDK.h"
#include "platform/analytics/Analytics.h"
#include "platform/engine/core/Application.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/input/KeyCode.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/storage/Prefs.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/core/Transform.h"

namespace game::testing {

inline constexpr double kFrame = 1.0 / 60.0;
// The moment every test's clock stands at, unless it moves it.
inline const LocalDateTime kNow{2026, 12, 23, 14, 5, 9};

using LogLines = kctest::LogLines;

class ScreensTest : public ::testing::Test {
 protected:
  ScreensTest() {
    TaskHandler::tasks.clear();
    engine::Prefs::Install(nullptr);
    engine::Application::ResetQuit();
    engine::Application::SetUrlOpener([](const std::string&) { return true; });
    now_ = kNow;
    LocalDateTime::SetClock([this] { return now_; });
    for (const std::string* name :
         {&GameConstants::MENU_SCENE, &GameConstants::LEVEL_SELECTION_SCENE,
          &GameConstants::VEHICLE_SELECTION_SCENE, &GameConstants::ITEM_PURCHASE_SCENE,
          &GameConstants::GAME_SCENE})
      engine_->RegisterScene(*name, 1, [](engine::Scene&) {});
  }
  ~ScreensTest() override {
    engine::Input::ReleaseAll();
    engine_.reset();
    TaskHandler::tasks.clear();
    LocalDateTime::SetClock(nullptr);
    engine::Prefs::Install(nullptr);
    engine::Application::ResetQuit();
  }

  void Frames(int n, double step = kFrame) {
    for (int i = 0; i < n; ++i) engine_->Step(step);
  }
  // Runs frames for `seconds` of real (and, at speed 1, game) time.
  void Seconds(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }

  engine::GameObject* Make(std::string name, engine::GameObject* parent = nullptr) {
    return engine_->CreateGameObject(std::move(name), parent ? &parent->transform() : nullptr);
  }
  engine::Text* MakeText(std::string name, engine::GameObject* parent = nullptr) {
    return Make(std::move(name), parent)->AddComponent<engine::Text>();
  }
  engine::GameObject* Hidden(std::string name, engine::GameObject* parent = nullptr) {
    engine::GameObject* o = Make(std::move(name), parent);
    o->SetActive(false);
    return o;
  }

  // The loading overlay every screen has, hidden until a load.
  LevelLoader* MakeLoader() {
    engine::GameObject* o = Make("Loader");
    LevelLoader* l = o->AddComponent<LevelLoader>();
    l->levelTxt = MakeText("LevelTxt", o);
    l->levelObjectiveTxt = MakeText("ObjectiveTxt", o);
    l->levelAmountTxt = MakeText("AmountTxt", o);
    l->heading = Make("Heading", o);
    l->gameLoading = Make("GameLoading", o);
    l->gameLoadingBottom = Make("GameLoadingBottom", o);
    l->levelObjectivePanel = Make("LevelObjectivePanel", o);
    l->loadingSlider = Make("Slider", o)->AddComponent<engine::Slider>();
    o->SetActive(false);
    return l;
  }
  RewardAdWait* MakeAdWait() {
    engine::GameObject* o = Make("LoadAds");
    RewardAdWait* w = o->AddComponent<RewardAdWait>();
    w->counterText = MakeText("Counter", o);
    w->textHeading = MakeText("Heading", o);
    w->loadFailedText = Make("Failed", o);
    w->crossButton = Make("Cross", o);
    o->SetActive(false);
    return w;
  }

  TavrinSDK& Facade() { return *GenericSingletonClass<TavrinSDK>::Instance(); }
  // Every event the screens logged: those the SDK has, then those still queued.
  std::vector<std::string> Events() {
    std::vector<std::string> out = analytics::ReceivedEvents();
    const auto& queued = GenericSingletonClass<FirebaseManager>::Instance()->LogsPending;
    out.insert(out.end(), queued.begin(), queued.end());
    return out;
  }
  bool HasEvent(std::string_view name) {
    for (const std::string& e : Events())
      if (e == name) return true;
    return false;
  }
  // The back key for one frame.
  void PressBack() {
    engine::Input::InjectKey(engine::KeyCode::Escape, true);
    Frames(1);
    engine::Input::InjectKey(engine::KeyCode::Escape, false);
    Frames(1);
  }
  static int32_t Coins() { return engine::Prefs::GetInt(GameConstants::COINS_EARNED, 0); }

  LocalDateTime now_;
  LogLines log;
  std::unique_ptr<engine::Engine> engine_ = std::make_unique<engine::Engine>();
};

}  // namespace game::testing
