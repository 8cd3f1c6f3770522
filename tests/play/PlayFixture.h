/*
 * Builds a play scene by hand and drives it through the engine's frames, so play logic runs
 * without the shipped levels or screens. PlayTest owns the engine. Build makes the objects and
 * hands them to GameManager, Frames and RunFor move time on, and ReachCurrent and Touch stand in
 * for physics by calling a checkpoint's trigger directly. Tests then read the raw component
 * pointers, the label texts or the received analytics events. Those pointers are null until Build
 * has run and are not to be used once the engine is gone.
 */
#pragma once
// A small play scene built from the real components: a level holder with one child per level
// (its checkpoints, dish and start positions), the cook, four vehicles, customers, the panels, the
// loader and the wait dialog. Levels are described by a table so that each test says only what
// matters to it.

#include "tests/support/LogLines.h"
#include "tests/support/StillController.h"
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/play/CheckPoint.h"
#include "game/play/CheckPointTrigger.h"
#include "game/play/GameManager.h"
#include "game/play/LevelManager.h"
#include "game/play/LevelState.h"
#include "game/play/LevelTimer.h"
#include "game/play/UIManager.h"
#include "game/screens/LevelLoader.h"
#include "game/screens/RewardAdWait.h"
#include "game/services/FirebaseManager.h"
#include "game/services/TaskHandler.h"
#include "game/services/TavrinSDK.h"
#include "game/world/AudioManager.h"
#include "game/world/CustomerController.h"
#include "game/world/GameModels.h"
#include "game/world/PointerFollow.h"
#include "game/world/SettingManager.h"
#include "game/world/VehicleController.h"
#include "platform/analytics/Analytics.h"
#include "platform/character/PlayerController.h"
#include "platform/engine/animation/AnimationClip.h"
#include "platform/engine/animation/Animator.h"
#include "platform/engine/animation/AnimatorController.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/storage/Prefs.h"
#include "platform/engine/core/Registry.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"

namespace game::testing {

using State = CheckPoint::State;

inline constexpr double kFrame = 1.0 / 60.0;
// Long waits run at a quarter second a frame: every wait of the play scene is a multiple of it.
inline constexpr double kQuarter = 0.25;

struct LevelSetup {
  float levelTime = 60;
  int32_t amount = 140;
  LevelManager::ItemType itemType = LevelManager::ItemType::L1;
  int customers = 1;
  // Goes on the dish object as its tag. The object's name stays "Trifle" whatever the tag is.
  std::string dishTag = "Burger";
};

// The route shape of a level with `customers` customers.
inline std::vector<State> RouteFor(int customers) {
  // The first customer needs five steps, since cooking and boxing happen once. A count of 0 still
  // gives these five.
  std::vector<State> route{State::PICK_ITEM, State::DROP_ITEM_IN_BOX, State::DRIVE_VEHICLE,
                           State::DELIVER_ITEM, State::ITEM_DELIVERED};
  // Starts at 1 because the first customer is already in the route. Each further customer adds
  // three steps, so 2 customers give 8 and 3 give 11.
  for (int i = 1; i < customers; ++i)
    route.insert(route.end(), {State::DRIVE_VEHICLE, State::DELIVER_ITEM, State::ITEM_DELIVERED});
  return route;
}

using LogLines = kctest::LogLines;

class PlayTest : public ::testing::Test {
 protected:
  PlayTest() {
    // Prefs and the task list are static and outlive a test, so they are reset here and again in
    // the destructor. The engine already exists at this point, because member initializers run
    // before the constructor body.
    engine::Prefs::Install(nullptr);
    TaskHandler::tasks.clear();
    // The scenes have empty builders: a load by name finds a registered scene but adds no objects
    // to it.
    engine_->RegisterScene("GamePlay", 1, [](engine::Scene&) {});
    engine_->RegisterScene("VehicleSelectionScene", 2, [](engine::Scene&) {});
    engine_->RegisterScene("ItemPurchaseScene", 3, [](engine::Scene&) {});
    engine_->RegisterScene("LevelSelectionScene", 4, [](engine::Scene&) {});
    engine_->RegisterScene("MenuScene", 5, [](engine::Scene&) {});
  }
  ~PlayTest() override {
    // The engine goes first, so that a task queued while its objects are destroyed is cleared by
    // the next line as well.
    engine_.reset();
    TaskHandler::tasks.clear();
    engine::Prefs::Install(nullptr);
  }

  void Frames(int n, double step = kFrame) {
    for (int i = 0; i < n; ++i) engine_->Step(step);
  }
  // Runs `seconds` of game time at `step` per frame.
  void RunFor(double seconds, double step = kQuarter) {
    // Rounds to the nearest whole frame, because a quotient such as 0.3 / 0.1 falls just under 3
    // and truncation would lose a frame. 1.25 s at a quarter second is 5 frames; 0.1 s at that
    // step is 0.4 and runs none.
    Frames(static_cast<int>(std::lround(seconds / step)), step);
  }

  static engine::Text* Label(engine::Transform* parent, const std::string& name) {
    // Works on the current engine, so one must be alive. The engine owns the object; the caller
    // gets only the Text component and reaches the object through gameObject().
    auto* go = engine::Engine::Current().CreateGameObject(name, parent);
    return go->AddComponent<engine::Text>();
  }
  static engine::GameObject* Obj(const std::string& name, engine::Transform* parent = nullptr,
                                 bool active = true) {
    auto* go = engine::Engine::Current().CreateGameObject(name, parent);
    go->SetActive(active);
    return go;
  }
  static std::shared_ptr<const engine::AnimatorController> HoldController() {
    return kctest::StillController("Holder", {"Base", "LeftHold", "RightHold"});
  }

  // Builds the scene; the controller starts with the first frame.
  void Build(std::vector<LevelSetup> setups) {
    // Everything is made and wired inside one construction scope, before a frame runs. Level n,
    // its root object and its customer group share the index n, so the order of creation matters.
    engine::Engine& e = *engine_;
    engine::Engine::ConstructionScope scope(e);
    auto* firebase = GenericSingletonClass<FirebaseManager>::Instance();
    // Comes before the other components are made, so they find Firebase already reported as
    // initialized.
    firebase->FirebaseInitialized(true);

    auto* audioObject = Obj("Audio");
    audio = audioObject->AddComponent<AudioManager>();
    audio->loopAudioSource =
        Obj("Loop", &audioObject->transform())->AddComponent<engine::AudioSource>();
    audio->singleAudioSource =
        Obj("Single", &audioObject->transform())->AddComponent<engine::AudioSource>();
    auto clip = engine::AudioClip::Create("tone", std::vector<float>(4410, 0.1f));
    audio->gamePlayClip = clip;
    audio->levelCompleteClip = clip;

    // Its references are filled at the end of Build, once the objects they point to exist.
    manager = Obj("GameManager")->AddComponent<GameManager>();

    // Panels and labels.
    auto* canvas = Obj("UI");
    ui = canvas->AddComponent<UIManager>();
    engine::Transform* c = &canvas->transform();
    ui->playerControlPanel = Obj("PlayerControls", c);
    ui->bikeControlPanel = Obj("BikeControls", c, false);
    ui->carControlPanel = Obj("CarControls", c, false);
    ui->gameCompletePanel = Obj("GameComplete", c, false);
    auto* alert = Obj("Alert", c, false);
    ui->alertPanel = alert;
    ui->alertTitleTxt = Label(&alert->transform(), "Title");
    ui->alertDescriptionTxt = Label(&alert->transform(), "Message");
    auto* complete = Obj("LevelComplete", c, false);
    engine::Transform* p = &complete->transform();
    ui->levelCompletePanel = complete;
    // These parts are hidden one by one, not just through their panel, so showing the panel alone
    // leaves them hidden and a test can tell which ones were turned on.
    ui->completeEarnedCoinTitle = Obj("EarnedTitle", p, false);
    ui->completeBonusCoinTitle = Obj("BonusTitle", p, false);
    ui->completeTotalCoinTitle = Obj("TotalTitle", p, false);
    ui->completeEarnedCoin = Obj("EarnedCoin", p, false);
    ui->completeBonusCoin = Obj("BonusCoin", p, false);
    ui->completeTotalCoin = Obj("TotalCoin", p, false);
    ui->completeCoinTxt = Label(p, "Balance");
    // Goes over pointers to members so that the three amount labels are set up alike. Label
    // returns a visible object, so each is hidden here by hand, while the balance label above
    // stays on.
    for (auto [field, name] : {std::pair{&UIManager::completeEarnedCoinTxt, "Earned"},
                               std::pair{&UIManager::completeBonusCoinTxt, "Bonus"},
                               std::pair{&UIManager::completeTotalCoinTxt, "Total"}}) {
      engine::Text* t = Label(p, name);
      t->gameObject().SetActive(false);
      (*ui).*field = t;
    }
    auto* failed = Obj("LevelFailed", c, false);
    ui->levelFailedPanel = failed;
    ui->failCoinTxt = Label(&failed->transform(), "Balance");
    ui->timerTxt = Label(c, "Timer");
    // A placeholder that remains until something writes a time.
    ui->timerTxt->SetText("--:--");
    auto* pause = Obj("Pause", c, false);
    ui->pausePanel = pause;
    ui->pauseCoinTxt = Label(&pause->transform(), "Balance");
    ui->earnCoinPanel = Obj("EarnCoins", c, false);

    // Loader and wait dialog.
    auto* loaderObject = Obj("Loader", c, false);
    loader = loaderObject->AddComponent<LevelLoader>();
    engine::Transform* l = &loaderObject->transform();
    loader->heading = Obj("Heading", l);
    loader->gameLoading = Obj("Body", l);
    loader->gameLoadingBottom = Obj("Bottom", l);
    loader->levelObjectivePanel = Obj("Order", l);
    loader->levelTxt = Label(l, "Level");
    loader->levelObjectiveTxt = Label(l, "Objective");
    loader->levelAmountTxt = Label(l, "Amount");
    loader->loadingSlider = Obj("Slider", l)->AddComponent<engine::Slider>();
    loader->loadingSlider->SetRange(0, 5);
    auto* dialogObject = Obj("AdWait", c, false);
    dialog = dialogObject->AddComponent<RewardAdWait>();
    dialog->counterText = Label(&dialogObject->transform(), "Counter");
    dialog->textHeading = Label(&dialogObject->transform(), "Heading");
    dialog->loadFailedText = Obj("Failed", &dialogObject->transform());
    dialog->crossButton = Obj("Cross", &dialogObject->transform());

    // Cameras and control modes.
    auto* settingsObject = Obj("Settings");
    settings = settingsObject->AddComponent<SettingManager>();
    settings->mainCamera = Obj("MainCamera");
    settings->carCameraObject = Obj("CarCamera");
    settings->playerCamera = Obj("PlayerCamera");
    settings->clockCamera = Obj("ClockCamera");

    // The cook.
    auto* cook = Obj("Player");
    cook->tag = "Player";
    cook->AddComponent<engine::Animator>()->SetController(HoldController());
    player = cook->AddComponent<character::PlayerController>();
    player->pointer = &Obj("Arrow", &cook->transform())->transform();

    // Models.
    auto* modelsObject = Obj("Models");
    models = modelsObject->AddComponent<GameModels>();
    engine::Transform* m = &modelsObject->transform();
    models->player = cook;
    auto* clock = Obj("Clock", m);
    for (int i = 0; i < 6; ++i) Obj("ClockPart" + std::to_string(i), &clock->transform());
    models->clock = clock;
    models->foodBox = Obj("FoodBox", m);
    models->playerFoodBox = Obj("PlayerFoodBox", &cook->transform(), false);
    models->playerProbes = Obj("Props", &cook->transform());
    // Bears the same name as each level's dish, so a search by dish name finds this prop and not
    // the one below.
    Obj("Trifle", &models->playerProbes->transform(), false);
    Obj("Other", &models->playerProbes->transform(), false);
    models->cheeseMachine = Obj("CheeseMachine", m);
    models->smallOven = Obj("SmallOven", m);
    models->bigOven = Obj("BigOven", m);
    models->fridge = Obj("Fridge", m);
    auto* customers = Obj("Customers", m);
    models->customers = customers;

    // Vehicles.
    auto* holder = Obj("Vehicles");
    vehicles = holder->AddComponent<VehicleController>();
    int i = 0;
    for (const char* name : {"Motorbike1", "Motorbike2", "Van1", "Van2"}) {
      // The order in the name list is the index in models->vehicles: 0 and 1 are motorbikes, 2 and
      // 3 vans.
      auto* v = Obj(name, &holder->transform());
      v->tag = "Vehicle";
      // A motorbike's first child holds the rider and, three first children down, the food.
      auto* body = Obj("Body", &v->transform());
      if (i < 2) {
        // Seat has to be made before PlayerModel, and Body before the arrow and the entry point.
        // Following first children from the vehicle then leads through Body and Seat to Food.
        auto* seat = Obj("Seat", &body->transform());
        Obj("Food", &seat->transform(), false);
        Obj("PlayerModel", &body->transform(), false);
      }
      auto* arrow = v->AddComponent<PointerFollow>();
      arrow->pointer = &Obj("Arrow", &v->transform(), false)->transform();
      v->AddComponent<engine::Rigidbody>();
      auto* entry = Obj("EntryPoint", &v->transform());
      // Set in local space, so the entry point stays beside the vehicle wherever that is moved.
      entry->transform().SetLocalPosition({1.5f, 0, 0});
      entry->transform().SetLocalScale({2, 2, 2});
      models->vehicles[static_cast<size_t>(i)] = v;
      ++i;
    }

    // Levels.
    auto* levelsObject = Obj("Levels");
    levels = levelsObject->AddComponent<LevelManager>();
    // Levels stand 100 apart along x. Checkpoints are 7 apart, so a route of 4 customers (14
    // points) ends at 98, still short of the next level's start; with 5 customers it would run
    // past it.
    for (size_t n = 0; n < setups.size(); ++n) {
      const LevelSetup& setup = setups[n];
      auto* root = Obj("Level" + std::to_string(n), &levelsObject->transform());
      LevelManager::Level record;
      record.name = root->name;
      record.levelTime = setup.levelTime;
      record.deliveryAmount = setup.amount;
      record.itemType = setup.itemType;
      auto* start = Obj("Start", &root->transform());
      // The order counts: the vehicle spots below are hung under child 2, which is VehicleSpots.
      for (const char* spot : {"PlayerSpot", "DishSpot", "VehicleSpots", "BoxSpot", "ClockSpot"})
        Obj(spot, &start->transform())->transform().SetPosition({float(n) * 100, 0, 0});
      // The parent is placed before these children are made, so it does not shift them afterwards.
      // For level 1, vehicle 2 gets x = 110 and z = 10.
      for (int k = 0; k < 4; ++k)
        Obj("Vehicle" + std::to_string(k), start->transform().GetChild(2))
            ->transform()
            .SetPosition({float(n) * 100 + 10, 0, float(k) * 5});
      record.initialPositions = start;
      auto* dish = Obj("Trifle", &root->transform(), false);
      dish->tag = setup.dishTag;
      record.probeItems.push_back(dish);
      int index = 0;
      for (State s : RouteFor(setup.customers)) {
        // The name uses the index before it is incremented and the position uses it after. In
        // level 1, CheckPoint0 is therefore at x = 107 and CheckPoint1 at 114. The points start
        // hidden.
        auto* point = Obj("CheckPoint" + std::to_string(index++), &root->transform(), false);
        point->transform().SetPosition({float(n) * 100 + float(index) * 7, 0, 20});
        point->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
        point->AddComponent<CheckPointTrigger>();
        point->AddComponent<engine::ParticleSystem>();
        // The order of this list is the order of the route.
        record.checkPoints.push_back({point, s});
      }
      // Added in step with the levels, so child n of the customers holder belongs to level n.
      auto* group = Obj("Customers" + std::to_string(n), &customers->transform());
      for (int k = 0; k < setup.customers; ++k) {
        auto* customer = Obj("Customer" + std::to_string(k), &group->transform());
        customer->AddComponent<engine::Animator>()->SetController(HoldController());
        customer->AddComponent<CustomerController>();
        Obj("Dish", &customer->transform(), false);
      }
      levels->levels.push_back(std::move(record));
    }

    auto* flowObject = Obj("Flow");
    flow = flowObject->AddComponent<LevelState>();
    timer = Obj("LevelTimer")->AddComponent<LevelTimer>();

    // A component that the manager needs has to be handed over here, before the first frame runs.
    manager->uiManager = ui;
    manager->levelManager = levels;
    manager->settingManager = settings;
    manager->levelState = flow;
    manager->playerController = player;
    manager->vehicleController = vehicles;
    manager->gameModels = models;
    manager->levelTimer = timer;
    manager->levelLoader = loader;
    manager->loadAds = dialog;
  }

  // Starts the scene and runs to the order alert (1.25 s).
  void BuildAndShowOrder(std::vector<LevelSetup> setups) {
    Build(std::move(setups));
    // One short frame starts the controller; the 1.25 s that follow are five quarter-second
    // frames.
    Frames(1);
    RunFor(1.25);
  }
  // Accepts the order: the countdown starts.
  void AcceptOrder() { manager->DismissDescriptionPanel(); }

  // The checkpoint to reach now, completed as the engine would on a trigger entry.
  void ReachCurrent() {
    CheckPoint* current = levels->CurrentCheckPoint();
    // A failed ASSERT leaves only this method, and the calling test goes on unless it checks for a
    // fatal failure.
    ASSERT_NE(current, nullptr);
    ASSERT_TRUE(current->checkPoint->activeInHierarchy()) << "checkpoint not shown";
    // The food is delivered by riding up, so the vehicle enters that checkpoint; the cook enters
    // the others on foot. A vehicle must have been chosen by then.
    engine::GameObject* who = current->checkPointState == State::DELIVER_ITEM
                                  ? vehicles->currentVehicle.get()
                                  : models->player.get();
    Touch(*current->checkPoint, *who);
  }
  // A trigger entry of `who` into `point`.
  void Touch(engine::GameObject& point, engine::GameObject& who) {
    // A collider added here stays on the object and is reused by later touches.
    auto* collider = who.GetComponent<engine::Collider>();
    if (!collider) collider = who.AddComponent<engine::BoxCollider>();
    // Called directly, without a physics step: neither distance nor visibility is checked, so a
    // test can also touch a hidden point or send the wrong visitor.
    point.GetComponent<CheckPointTrigger>()->OnTriggerEnter(*collider);
  }

  // The index within the route, unlike LevelManager::CurrentCheckPoint(), which gives the
  // checkpoint itself.
  int CurrentCheckPoint() { return levels->CurrentRecord()->currentCheckPoint; }
  std::string Text(const engine::Ref<engine::Text>& t) { return t ? t->text() : "<none>"; }
  static std::vector<std::string> Events() { return analytics::ReceivedEvents(); }
  static bool HasEvent(const std::string& name) {
    for (const std::string& e : analytics::ReceivedEvents())
      if (e == name) return true;
    return false;
  }
  static int CountEvent(const std::string& name) {
    int n = 0;
    // The comparison adds 1 for each match, so repeated events are counted where HasEvent stops at
    // the first.
    for (const std::string& e : analytics::ReceivedEvents()) n += e == name;
    return n;
  }

  // The only owner of the scene's objects. RestartTest resets it before making the next one, so
  // two engines never overlap.
  std::unique_ptr<engine::Engine> engine_ = std::make_unique<engine::Engine>();
  // Filled by Build alone. Tests that load the scene with BuildGamePlayScene leave these null and
  // go through GameManager::Instance().
  AudioManager* audio = nullptr;
  GameManager* manager = nullptr;
  UIManager* ui = nullptr;
  LevelLoader* loader = nullptr;
  RewardAdWait* dialog = nullptr;
  SettingManager* settings = nullptr;
  character::PlayerController* player = nullptr;
  GameModels* models = nullptr;
  VehicleController* vehicles = nullptr;
  LevelManager* levels = nullptr;
  LevelState* flow = nullptr;
  LevelTimer* timer = nullptr;
};

}  // namespace game::testing
