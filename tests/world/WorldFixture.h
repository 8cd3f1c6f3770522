/*
 * Builds a complete small game world in memory and steps it frame by frame for the tests derived
 * from WorldTest. Build creates the objects in the fixture's engine, keeps plain pointers to the
 * main ones and wires them to each other and to the manager. Frames then runs the scene, so a test
 * can still change names, positions or preferences between the two. The pointers are good only as
 * long as the engine they were built in: after replacing engine_, call Build again. Several
 * helpers find objects by child index or name, so the order of creation in Build matters.
 */
#pragma once
// A small play scene for the world's components: the controller (disabled, so that no level
// load runs on its own), the level catalogue with levels described by a table, the control
// panels, the cameras and the rig, the cook with a joystick, the four vehicles and the models.
// Each test sets up what it needs and starts the scene with one frame.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/play/CheckPoint.h"
#include "game/play/GameManager.h"
#include "game/play/LevelManager.h"
#include "game/play/LevelState.h"
#include "game/play/UIManager.h"
#include "game/world/CameraController.h"
#include "game/world/CustomerController.h"
#include "game/world/GameModels.h"
#include "game/world/PointerFollow.h"
#include "game/world/SettingManager.h"
#include "game/world/VehicleController.h"
#include "platform/bikekit/BikeCamera.h"
#include "platform/bikekit/BikeController.h"
#include "platform/carkit/CarCamera.h"
#include "platform/carkit/CarController.h"
#include "platform/character/PlayerController.h"
#include "platform/engine/animation/AnimationClip.h"
#include "platform/engine/animation/Animator.h"
#include "platform/engine/animation/AnimatorController.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/core/Registry.h"
#include "platform/engine/core/Screen.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/storage/Prefs.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/joystick/Joystick.h"
#include "platform/rig/FreeLookRig.h"
#include "tests/support/LogLines.h"
#include "tests/support/StillController.h"

namespace world_test {

using engine::GameObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
using State = game::CheckPoint::State;
using Controls = game::SettingManager::Controls;

// Sixty frames make one second, so Frames(180) is three seconds of game time.
inline constexpr double kFrame = 1.0 / 60.0;

using LogLines = kctest::LogLines;

// A field of the registry's data model, as the driver's print reads it.
inline engine::Value Field(const engine::Component& c, std::string_view type,
                           std::string_view field) {
  // An unknown type or field fails the test and yields a default Value instead of reading through
  // a null pointer.
  const engine::TypeInfo* info = engine::Registry::Find(type);
  const engine::FieldInfo* f = info ? info->FindField(field) : nullptr;
  EXPECT_TRUE(f) << type << "." << field << " is not registered";
  return f ? f->read(c) : engine::Value{};
}
// Accepts both number types a Value can hold, so a test need not know which one a field uses.
// Another type, such as a bool, fails the test and gives 0.
inline double Number(const engine::Value& v) {
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
  ADD_FAILURE() << "not a number: " << engine::ValueToString(v);
  return 0;
}

struct LevelSpec {
  int customers = 1;
  // Becomes the tag of the level's dish. The dish object itself is named "Burger" whatever the tag
  // says.
  std::string dishTag = "Burger";
  // How many vehicle places the level's start positions hold.
  int vehicleSpots = 4;
};

// An animator controller with the parameters and layers that the world's components touch.
inline std::shared_ptr<const engine::AnimatorController> TestController() {
  return kctest::StillController("World", {"Base", "Back"});
}

// Holds one engine and the scene in it. The engine owns the objects; the pointers below are null
// until Build sets them and are never freed here.
class WorldTest : public ::testing::Test {
 protected:
  // Preferences and screen size are set through static calls and so outlive a single engine, which
  // is why they are reset both here and in the destructor. The member initialisers run before this
  // body, so engine_ already exists at this point.
  WorldTest() {
    engine::Prefs::Install(nullptr);
    engine::Screen::SetResolution(1920, 1080);
  }
  ~WorldTest() override {
    // The engine goes first, so that its components are destroyed while the test's preferences and
    // resolution are still in place.
    engine_.reset();
    engine::Prefs::Install(nullptr);
    engine::Screen::SetResolution(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
  }

  void Frames(int n, double step = kFrame) {
    for (int i = 0; i < n; ++i) engine_->Step(step);
  }
  // The object is created first and switched off afterwards, so components that a caller adds to
  // an inactive one join it when it is already off. A null parent makes a root object.
  static GameObject* Obj(const std::string& name, Transform* parent = nullptr, bool active = true) {
    GameObject* go = engine::Engine::Current().CreateGameObject(name, parent);
    go->SetActive(active);
    return go;
  }
  // A renderer with its own material showing a texture of the given name (none for "").
  static engine::MeshRenderer* Painted(const std::string& name, Transform* parent,
                                       const std::string& texture) {
    auto* r = Obj(name, parent)->AddComponent<engine::MeshRenderer>();
    auto material = std::make_shared<engine::Material>(name, engine::Color::white());
    if (!texture.empty()) material->mainTexture = engine::Texture::Solid(texture, {1, 1, 1, 1});
    r->SetSharedMaterial(material);
    return r;
  }
  // An empty string means either no material or no texture. A test that must tell the two apart
  // has to look at the renderer itself.
  static std::string TextureOf(engine::MeshRenderer* r) {
    engine::Material* m = r->material();
    return m && m->mainTexture ? m->mainTexture->name : std::string();
  }

  // Builds the scene; its components start with the first frame.
  void Build(std::vector<LevelSpec> specs = {LevelSpec{}}) {
    // The scope lasts until Build returns, so all the objects and components below are made inside
    // it, in this fixture's engine.
    engine::Engine::ConstructionScope scope(*engine_);
    manager = Obj("GameManager")->AddComponent<game::GameManager>();
    manager->SetEnabled(false);

    // The interface: the three control panels and the joystick.
    GameObject* canvas = Obj("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::CanvasScaler>();
    canvas->AddComponent<engine::Canvas>();
    ui = canvas->AddComponent<game::UIManager>();
    // Disabled like the manager, and like the level manager and level state further down. The
    // tests call them directly or use them as holders of references.
    ui->SetEnabled(false);
    GameObject* playerPanel = Obj("PlayerControls", &canvas->transform());
    playerPanel->AddComponent<engine::RectTransform>()->Stretch();
    ui->playerControlPanel = playerPanel;
    // The scene begins on foot: the player's panel is active while the bike's and the car's are
    // off.
    ui->bikeControlPanel = Obj("BikeControls", &canvas->transform(), false);
    ui->carControlPanel = Obj("CarControls", &canvas->transform(), false);
    stick = joystick::Joystick::Create(playerPanel->transform(), {260, 260});
    // Device reading is off here, and gamepad reading on the camera rig below, so a run does not
    // depend on what is plugged into the machine.
    stick->readDevices = false;

    // Cameras.
    GameObject* mainCamera = Obj("Main Camera");
    mainCamera->tag = "MainCamera";
    mainCamera->AddComponent<engine::Camera>();
    look = mainCamera->AddComponent<game::CameraController>();
    // The main camera object carries the look controller and the bike camera, and is also what the
    // free-look rig drives. The car has a camera object of its own.
    bikeCamera = mainCamera->AddComponent<bikekit::BikeCamera>();
    GameObject* carCameraObject = Obj("CarCamera");
    carCameraObject->AddComponent<engine::Camera>();
    carCamera = carCameraObject->AddComponent<carkit::CarCamera>();
    GameObject* playerCamera = Obj("PlayerCamera");
    freeLook = playerCamera->AddComponent<rig::FreeLookRig>();
    freeLook->driven = &mainCamera->transform();
    freeLook->readGamepad = false;
    look->freeLookRig = freeLook;
    GameObject* clockCamera = Obj("ClockCamera");
    clockCamera->AddComponent<engine::Camera>()->depth = 1;
    settings = Obj("SettingManager")->AddComponent<game::SettingManager>();
    settings->mainCamera = mainCamera;
    settings->carCameraObject = carCameraObject;
    settings->playerCamera = playerCamera;
    settings->clockCamera = clockCamera;

    // The cook.
    cook = Obj("Player");
    cook->tag = "Player";
    player = cook->AddComponent<character::PlayerController>();
    player->joystick = stick;
    player->pointer = &Obj("Arrow", &cook->transform())->transform();
    Obj("Head", &cook->transform());
    // The cook is made after the cameras, so the rig and the look controller get their target only
    // here.
    freeLook->follow = &cook->transform();
    look->target = &cook->transform();

    // Models.
    GameObject* modelsObject = Obj("GameModels");
    models = modelsObject->AddComponent<game::GameModels>();
    Transform* m = &modelsObject->transform();
    models->player = cook;
    GameObject* clock = Obj("Clock", m);
    for (int i = 0; i < 6; ++i) Obj("ClockPart" + std::to_string(i), &clock->transform());
    models->clock = clock;
    models->foodBox = Obj("FoodBox", m);
    models->playerFoodBox = Obj("PlayerFoodBox", &cook->transform(), false);
    models->playerProbes = Obj("HandProps", &cook->transform());
    // The hand props are named by dish and start hidden. Only three dishes have one, though seven
    // have a texture.
    for (const char* dish : {"Burger", "Pizza", "Fish"})
      Obj(dish, &models->playerProbes->transform(), false);
    models->cheeseMachine = Obj("CheeseMachine", m);
    models->smallOven = Obj("SmallOven", m);
    models->bigOven = Obj("BigOven", m);
    models->fridge = Obj("Fridge", m);
    models->customers = Obj("Customers", m);
    // Each dish texture has a name of its own, which TextureOf returns, so a test can tell which
    // dish is shown.
    models->burgerTexture = engine::Texture::Solid("Burger", {1, 0, 0, 1});
    models->kingDealTexture = engine::Texture::Solid("King Deal", {1, 0.5f, 0, 1});
    models->pizzaTexture = engine::Texture::Solid("Pizza", {1, 1, 0, 1});
    models->lasagnaTexture = engine::Texture::Solid("Lasagna", {0.5f, 0, 0, 1});
    models->fishTexture = engine::Texture::Solid("Fish", {0, 0, 1, 1});
    models->steakTexture = engine::Texture::Solid("Steak", {0.5f, 0.25f, 0, 1});
    models->trifleTexture = engine::Texture::Solid("Trifle", {1, 0.8f, 0.6f, 1});

    // Vehicles: a bike's first child holds the seat with the food, and the rider.
    GameObject* holder = Obj("Vehicles");
    vehicles = holder->AddComponent<game::VehicleController>();
    // The order is the vehicle's index everywhere in the tests: 0 and 1 are bikes, 2 and 3 vans.
    // The control mode is taken from these names, so changing one changes the controls.
    const char* names[] = {"Motorbike1", "Motorbike2", "Van1", "Van2"};
    for (size_t i = 0; i < 4; ++i) {
      const bool bike = i < 2;
      GameObject* v = Obj(names[i], &holder->transform());
      v->tag = "Vehicle";
      // At x 0, 6, 12 and 18 the vehicles stand clear of each other: the two vans, 2 m wide each,
      // have 4 m between them.
      v->transform().SetPosition({float(i) * 6, 0, -20});
      auto* body = v->AddComponent<engine::Rigidbody>();
      body->SetMass(bike ? 200.f : 1500.f);
      v->AddComponent<engine::BoxCollider>()->SetSize(bike ? Vector3{0.8f, 1.4f, 2}
                                                           : Vector3{2, 2, 4.6f});
      // The frame has to stay the first child, and within a bike's frame the seat comes before the
      // rider, because Crate walks down by index.
      GameObject* frame = Obj("Frame", &v->transform());
      if (bike) {
        GameObject* seat = Obj("Seat", &frame->transform());
        // The crate and the rider start hidden, so a test that sees one active knows that
        // something switched it on.
        Obj("FoodCrate", &seat->transform(), false);
        Obj("PlayerModel", &frame->transform(), false);
        v->AddComponent<bikekit::BikeController>();
      } else {
        v->AddComponent<carkit::CarController>();
      }
      auto* arrow = v->AddComponent<game::PointerFollow>();
      // The arrow object starts inactive; SetPointer shows and hides it.
      arrow->pointer = &Obj("Arrow", &v->transform(), false)->transform();
      Obj("EntryPoint", &v->transform())->transform().SetLocalPosition({2.5f, 0, 0});
      models->vehicles[i] = v;
    }

    // Levels.
    GameObject* levelsObject = Obj("Levels");
    levels = levelsObject->AddComponent<game::LevelManager>();
    levels->SetEnabled(false);
    for (size_t n = 0; n < specs.size(); ++n) {
      const LevelSpec& spec = specs[n];
      GameObject* root = Obj("Level" + std::to_string(n), &levelsObject->transform());
      game::LevelManager::Level record;
      record.name = root->name;
      GameObject* start = Obj("InitialPositions", &root->transform());
      // Levels lie 100 m apart along x, so their spots do not overlap. The cook's spot is at x 1
      // in level 0 and at x 101 in level 1.
      const float x = float(n) * 100;
      // The order of these names is fixed by the indices below: 0 is the player's spot, 2 holds
      // the vehicle places, 3 is the box and 4 the clock. A new spot belongs at the end.
      for (const char* spot : {"PlayerSpot", "DishSpot", "VehicleSpots", "BoxSpot", "ClockSpot"})
        Obj(spot, &start->transform())->transform().SetPosition({x, 0, 0});
      start->transform().GetChild(0)->SetPosition({x + 1, 0, 2});
      start->transform().GetChild(0)->SetEulerAngles({0, 90, 0});
      start->transform().GetChild(3)->SetPosition({x + 3, 1, 0});
      start->transform().GetChild(4)->SetPosition({x + 4, 2, 0});
      // The places stand 5 m apart, by default at z 0, 5, 10 and 15. With a count below four there
      // are fewer places than vehicles, and with 0 the parent stays empty.
      for (int k = 0; k < spec.vehicleSpots; ++k)
        Obj("Vehicle" + std::to_string(k), start->transform().GetChild(2))
            ->transform()
            .SetPosition({x + 10, 0, float(k) * 5});
      record.initialPositions = start;
      GameObject* dish = Obj("Burger", &root->transform(), false);
      dish->tag = spec.dishTag;
      record.probeItems.push_back(dish);
      // AtCheckPoint counts along this route: 0 is picking up the item, 2 driving, 3 delivering
      // and 4 delivered. The tests pass these indices as plain numbers, so inserting a state
      // shifts their meaning.
      std::vector<State> route{State::PICK_ITEM, State::DROP_ITEM_IN_BOX, State::DRIVE_VEHICLE,
                               State::DELIVER_ITEM, State::ITEM_DELIVERED};
      for (State s : route)
        record.checkPoints.push_back({Obj("CheckPoint", &root->transform()), s});
      // Each level gets a group, even with no customers in it. The groups are made in level order
      // and carry the same names as the level roots, so group and level match by index and by
      // name.
      GameObject* group = Obj("Level" + std::to_string(n), &models->customers->transform());
      for (int k = 0; k < spec.customers; ++k) {
        GameObject* customer = Obj("Customer" + std::to_string(k), &group->transform());
        customer->transform().SetPosition({x + 50, 0, float(k) * 10});
        // The animator and its controller are in place before the customer component is added,
        // which sets the "wave" parameter when told to look at the player.
        customer->AddComponent<engine::Animator>()->SetController(TestController());
        customer->AddComponent<game::CustomerController>();
      }
      // The record is moved away, so from here on it is reached through the level manager.
      levels->levels.push_back(std::move(record));
    }

    flow = Obj("LevelState")->AddComponent<game::LevelState>();
    flow->SetEnabled(false);

    // The manager is wired last, when all its parts exist, and still before the first frame.
    manager->uiManager = ui;
    manager->levelState = flow;
    manager->levelManager = levels;
    manager->settingManager = settings;
    manager->playerController = player;
    manager->vehicleController = vehicles;
    manager->gameModels = models;
  }

  // Puts the level's route at checkpoint `index`.
  void AtCheckPoint(int index) { levels->CurrentRecord()->currentCheckPoint = index; }

  // The index must be 0 to 3. A negative one would turn into a huge number in the cast.
  GameObject* Vehicle(int i) { return models->vehicles[static_cast<size_t>(i)].get(); }
  // For bikes only: a van's frame has no children, so there is no rider to find. The rider is
  // looked up by name under the first child.
  static GameObject* Rider(GameObject* bike) {
    return &bike->transform().GetChild(0)->Find("PlayerModel")->gameObject();
  }
  // Goes from the bike to its frame, the seat and the crate, taking the first child each time.
  // Like Rider, it must not be given a van.
  static GameObject* Crate(GameObject* bike) {
    return &bike->transform().GetChild(0)->GetChild(0)->GetChild(0)->gameObject();
  }

  void Finger(int id, engine::Input::Finger action, Vector2 at) {
    engine::Input::InjectFinger(id, action, at.x, at.y);
  }

  // Declared before engine_, so it is made first and destroyed last, and is there for the engine's
  // whole life.
  LogLines log;
  // A test may replace the engine to run several cases. The old scene goes with it, and the
  // pointers below must be set anew by Build.
  std::unique_ptr<engine::Engine> engine_ = std::make_unique<engine::Engine>();
  game::GameManager* manager = nullptr;
  game::UIManager* ui = nullptr;
  game::LevelManager* levels = nullptr;
  game::LevelState* flow = nullptr;
  game::SettingManager* settings = nullptr;
  game::CameraController* look = nullptr;
  bikekit::BikeCamera* bikeCamera = nullptr;
  carkit::CarCamera* carCamera = nullptr;
  rig::FreeLookRig* freeLook = nullptr;
  GameObject* cook = nullptr;
  character::PlayerController* player = nullptr;
  joystick::Joystick* stick = nullptr;
  game::GameModels* models = nullptr;
  game::VehicleController* vehicles = nullptr;
};

// A distance equal to the tolerance passes. A position that is not a number fails, since the
// comparison is then false. The result carries both points, so EXPECT_TRUE prints them.
inline ::testing::AssertionResult Near(Vector3 a, Vector3 e, float tolerance) {
  if (Vector3::Distance(a, e) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.x << ", " << a.y << ", " << a.z << "), expected (" << e.x << ", " << e.y
         << ", " << e.z << ") within " << tolerance;
}

}  // namespace world_test
