/*
 * Switches the play scene between control modes by turning camera objects, camera components and
 * control panels on or off. Start looks up the camera components on the objects set on the
 * manager, then applies walking mode through SetCamera, which passes the mode on to
 * SetPlayerControls for the panels. SetClockCamera trades the player camera for a close-up, and
 * Update adjusts the car camera while followVan is set. The current vehicle is read through
 * GameManager, so it has to be chosen before a switch to BIKE, or the bike camera keeps the target
 * it had.
 */
#include "game/world/SettingManager.h"

#include "game/play/GameManager.h"
#include "game/play/UIManager.h"
#include "game/world/CameraController.h"
#include "game/world/GameModels.h"
#include "game/world/VehicleController.h"
#include "platform/bikekit/BikeCamera.h"
#include "platform/carkit/CarCamera.h"
#include "platform/character/PlayerController.h"
#include "platform/joystick/Joystick.h"
#include "platform/rig/FreeLookRig.h"

namespace game {

namespace {

// Skips an empty reference, so a mode switch carries on when a camera or panel is absent.
void Show(const engine::Ref<engine::GameObject>& object, bool active) {
  if (object) object->SetActive(active);
}

engine::GameObject* CurrentVehicle() {
  GameManager* manager = GameManager::Instance();
  if (!manager || !manager->vehicleController) return nullptr;
  return manager->vehicleController->currentVehicle.get();
}

}  // namespace

void SettingManager::Describe(engine::TypeBuilder<SettingManager>& t) {
  using S = SettingManager;
  t.Field("mainCamera", &S::mainCamera)
      .Field("carCameraObject", &S::carCameraObject)
      .Field("playerCamera", &S::playerCamera)
      .Field("clockCamera", &S::clockCamera)
      .Field("allowPlayerControls", &S::allowPlayerControls)
      .Field("cameraController", &S::cameraController)
      .Field("bikeCamera", &S::bikeCamera)
      .Field("carCamera", &S::carCamera)
      .Field("followVan", &S::followVan)
      .Op("SetCamera", &S::SetCameraMode)
      .Op("SetClockCamera", &S::SetClockCamera)
      .Op("SetCameraToPlayer", &S::SetCameraToPlayer);
}

void SettingManager::Start() {
  if (mainCamera) {
    cameraController = mainCamera->GetComponent<CameraController>();
    bikeCamera = mainCamera->GetComponent<bikekit::BikeCamera>();
  }
  if (carCameraObject) carCamera = carCameraObject->GetComponent<carkit::CarCamera>();
  SetCamera(Controls::PLAYER);
  // Agrees with the walking mode just set: false hides the close-up and keeps the player camera
  // on.
  SetClockCamera(false);
}

void SettingManager::SetCamera(Controls controls) {
  // The main camera also serves BIKE, where its BikeCamera takes over from CameraController; VAN
  // swaps it for the car camera object. QUAD_COPTER matches none of the tests for a single mode,
  // so it leaves the main camera on with both components disabled and no panel shown.
  Show(mainCamera, controls != Controls::VAN);
  Show(playerCamera, controls == Controls::PLAYER);
  Show(carCameraObject, controls == Controls::VAN);
  followVan = controls == Controls::VAN;
  if (CameraController* look = cameraController.get())
    look->SetEnabled(controls == Controls::PLAYER);
  if (bikekit::BikeCamera* bike = bikeCamera.get()) {
    bike->SetEnabled(controls == Controls::BIKE);
    if (controls == Controls::BIKE)
      if (engine::GameObject* vehicle = CurrentVehicle()) bike->target = &vehicle->transform();
  }
  allowPlayerControls = controls == Controls::PLAYER;
  SetPlayerControls(controls);
}

void SettingManager::SetPlayerControls(Controls controls) {
  GameManager* manager = GameManager::Instance();
  // Without a GameManager or UI manager the panels stay as they are; SetCamera has switched the
  // cameras by then.
  if (!manager || !manager->uiManager) return;
  UIManager& ui = *manager->uiManager;
  Show(ui.playerControlPanel, controls == Controls::PLAYER);
  Show(ui.bikeControlPanel, controls == Controls::BIKE);
  Show(ui.carControlPanel, controls == Controls::VAN);
}

void SettingManager::SetClockCamera(bool status) {
  Show(clockCamera, status);
  Show(playerCamera, !status);
  GameManager* manager = GameManager::Instance();
  // The cook cannot walk while he waits at the machine, so the joystick goes with the close-up.
  // Hiding it lets go of its finger: one still held when it comes back neither walks the cook
  // nor looks (it went down on the interface); the next finger to land takes it over.
  if (manager && manager->playerController)
    if (joystick::Joystick* stick = manager->playerController->joystick.get())
      stick->gameObject().SetActive(!status);
  if (!status || !clockCamera) return;
  engine::GameObject* clock =
      manager && manager->gameModels ? manager->gameModels->clock.get() : nullptr;
  if (!clock) return;
  engine::Transform& camera = clockCamera->transform();
  camera.LookAt(clock->transform().position());
  // Index 5 needs at least six children; with fewer the camera is aimed but stays where it stands.
  if (clock->transform().childCount() > 5)
    camera.SetPosition(clock->transform().GetChild(5)->position());
}

void SettingManager::SetCameraToPlayer() {
  if (!playerCamera) return;
  if (auto* freeLook = playerCamera->GetComponent<rig::FreeLookRig>())
    freeLook->SetHorizontalValue(180);
}

void SettingManager::Update() {
  // The van is checked by name on each frame, so a change of van takes effect without another
  // SetCamera. Any other name leaves the last distance and height in place.
  if (!followVan || !carCamera) return;
  engine::GameObject* vehicle = CurrentVehicle();
  if (!vehicle) return;
  if (vehicle->name == "Van1") {
    carCamera->thirdPersonDistance = 9;
    carCamera->thirdPersonHeight = 3;
  } else if (vehicle->name == "Van2") {
    carCamera->thirdPersonDistance = 11;
    carCamera->thirdPersonHeight = 4;
  }
}

}  // namespace game
