/*
 * Manages the vehicles that are children of this object: selectedVehicle is a child index,
 * currentVehicle the chosen child's object. Start reads the stored choice and parks and hides the
 * vehicles; LoadVehicle parks them again and shows the chosen one. SetVehicle then mounts or
 * dismounts the player, while CurrentVehicleStatus frees or holds the vehicle and leaves the
 * player alone. All of them switch vehicles through InitializeVehicles, which goes by the kind
 * that IsBike and IsVan read from the object's name. SetVehicleProbe keeps the rider and prop on a
 * motorbike in step.
 */
#include "game/world/VehicleController.h"

#include "game/play/CheckPoint.h"
#include "game/play/GameManager.h"
#include "game/play/LevelManager.h"
#include "game/progress/GameConstants.h"
#include "game/world/GameModels.h"
#include "game/world/PointerFollow.h"
#include "platform/bikekit/BikeController.h"
#include "platform/carkit/CarController.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/storage/Prefs.h"

namespace game {

namespace {

// The name alone decides the kind, here and in IsVan: a renamed vehicle no longer has its
// controller switched, and GetVehicleControls answers PLAYER for it.
bool IsBike(const engine::GameObject& v) {
  return v.name == "Motorbike1" || v.name == "Motorbike2";
}
bool IsVan(const engine::GameObject& v) {
  return v.name == "Van1" || v.name == "Van2";
}

}  // namespace

void VehicleController::Describe(engine::TypeBuilder<VehicleController>& t) {
  using V = VehicleController;
  t.Field("currentVehicle", &V::currentVehicle)
      .Field("selectedVehicle", &V::selectedVehicle)
      .Field("levelManager", &V::levelManager)
      .Op("LoadVehicle", &V::LoadVehicle)
      .Op("IsVehicleAvailable", &V::IsVehicleAvailable)
      .Op("GetVehicleControls", &V::GetVehicleControls)
      .Op("SetVehicle", &V::SetVehicle)
      .Op("CurrentVehicleStatus", &V::CurrentVehicleStatus);
}

LevelManager* VehicleController::Levels() {
  // Looked up again on each call until GameManager has a level manager, so an early call does no
  // harm to later ones. The result can be null and callers check it.
  if (!levelManager)
    if (GameManager* manager = GameManager::Instance()) levelManager = manager->levelManager.get();
  return levelManager.get();
}

void VehicleController::Start() {
  Levels();
  int32_t stored = engine::Prefs::GetInt(GameConstants::SELECTED_VEHICLE, 0);
  // The index must lie between 0 and childCount() - 1: with four vehicles, -1 and 4 both fall back
  // to 0. The stored preference itself is not rewritten.
  if (stored < 0 || stored >= transform().childCount()) {
    engine::Log::Warning("stored {} is {}, not one of the {} vehicles; using vehicle 0",
                         GameConstants::SELECTED_VEHICLE, stored, transform().childCount());
    stored = 0;
  }
  selectedVehicle = stored;
  engine::Transform* selected = Selected();
  // With no children even index 0 is out of range, so Selected returns null and currentVehicle is
  // left empty.
  currentVehicle = selected ? &selected->gameObject() : nullptr;
  for (int i = 0; i < transform().childCount(); ++i) {
    ReportMissingParts(transform().GetChild(i)->gameObject());
    // The chosen vehicle is hidden here too, until a later call such as LoadVehicle shows it.
    InitializeVehicles(transform().GetChild(i), false, false);
  }
}

void VehicleController::ReportMissingParts(const engine::GameObject& vehicle) const {
  auto missing = [&](const char* what) {
    engine::Log::Warning("vehicle \"{}\" under \"{}\" has no {}; it goes without", vehicle.name,
                         gameObject().name, what);
  };
  if (IsBike(vehicle) && !vehicle.GetComponent<bikekit::BikeController>())
    missing("BikeController");
  if (IsVan(vehicle) && !vehicle.GetComponent<carkit::CarController>()) missing("CarController");
  if (!IsBike(vehicle) && !IsVan(vehicle))
    engine::Log::Warning(
        "vehicle \"{}\" under \"{}\" is neither a motorbike nor a van by its "
        "name; it is steered as on foot",
        vehicle.name, gameObject().name);
  if (!vehicle.GetComponent<engine::Rigidbody>()) missing("Rigidbody");
  if (!vehicle.GetComponent<PointerFollow>()) missing("PointerFollow");
}

engine::Transform* VehicleController::Selected() {
  if (selectedVehicle < 0 || selectedVehicle >= transform().childCount()) return nullptr;
  return transform().GetChild(selectedVehicle);
}

// status frees the vehicle for driving and showVehicle makes it visible. They are separate so that
// a vehicle can stand parked in view, as SetVehicle(false) leaves it. A component the vehicle
// lacks is passed over.
void VehicleController::InitializeVehicles(engine::Transform* vehicle, bool status,
                                           bool showVehicle) {
  if (!vehicle) return;
  engine::GameObject& object = vehicle->gameObject();
  if (auto* arrow = object.GetComponent<PointerFollow>()) arrow->SetEnabled(status);
  if (IsBike(object)) {
    if (auto* bike = object.GetComponent<bikekit::BikeController>()) {
      bike->SetEnabled(status);
      bike->SetEngineSound(status);
    }
  } else if (IsVan(object)) {
    if (auto* car = object.GetComponent<carkit::CarController>()) car->SetEnabled(status);
  }
  // FreezeAll keeps a parked vehicle from being pushed or falling; None hands it back to physics.
  if (auto* body = object.GetComponent<engine::Rigidbody>())
    body->SetConstraints(status ? engine::RigidbodyConstraints::None
                                : engine::RigidbodyConstraints::FreezeAll);
  object.SetActive(showVehicle);
}

void VehicleController::LoadVehicle() {
  // A restart can come while riding: every vehicle is parked, silent and hidden again first.
  for (int i = 0; i < transform().childCount(); ++i) {
    engine::Transform* vehicle = transform().GetChild(i);
    InitializeVehicles(vehicle, false, false);
    if (auto* body = vehicle->gameObject().GetComponent<engine::Rigidbody>()) {
      // Clears the speed of the last ride, so that none of it is left when SetVehicle lifts the
      // constraints.
      body->SetVelocity({});
      body->SetAngularVelocity({});
    }
  }
  engine::Transform* selected = Selected();
  if (!selected) return;
  currentVehicle = &selected->gameObject();
  currentVehicle->SetActive(true);
  // Must follow the assignment of currentVehicle, because the rider and prop are looked up on that
  // object.
  SetVehicleProbe(false);
}

void VehicleController::SetVehicle(bool status) {
  engine::Transform* selected = Selected();
  if (!selected) return;
  currentVehicle = &selected->gameObject();
  InitializeVehicles(selected, status, true);
  TogglePlayerVehicle(status);
}

void VehicleController::TogglePlayerVehicle(bool status) {
  GameManager* manager = GameManager::Instance();
  engine::GameObject* player =
      manager && manager->gameModels ? manager->gameModels->player.get() : nullptr;
  if (player) {
    // Riding makes the player a hidden child of the vehicle, so it travels along; getting off
    // detaches it first and then shows it.
    player->transform().SetParent(status ? Selected() : nullptr, true);
    player->SetActive(!status);
  }
  SetVehicleProbe(status);
}

void VehicleController::SetVehicleProbe(bool status) {
  engine::GameObject* vehicle = currentVehicle.get();
  // Vans have no rider or prop to switch, and GetChild(0) below needs at least one child.
  if (!vehicle || !IsBike(*vehicle) || vehicle->transform().childCount() == 0) return;
  engine::Transform* first = vehicle->transform().GetChild(0);
  if (engine::Transform* rider = first->Find("PlayerModel")) rider->gameObject().SetActive(status);
  bool delivered = false;
  if (LevelManager* levels = Levels())
    if (const CheckPoint* current = levels->CurrentCheckPoint())
      delivered = current->checkPointState == CheckPoint::State::ITEM_DELIVERED;
  // The prop is found by position, not by name: from the vehicle it is the first child of the
  // first child of the first child. Reordering those children would switch another object. If a
  // level is absent, prop ends as null and nothing is switched.
  engine::Transform* prop = first;
  for (int depth = 0; depth < 2 && prop; ++depth)
    prop = prop->childCount() > 0 ? prop->GetChild(0) : nullptr;
  // The prop shows while riding; on a parked motorbike it shows only when the current checkpoint
  // is in state ITEM_DELIVERED.
  if (prop) prop->gameObject().SetActive(status || delivered);
}

void VehicleController::CurrentVehicleStatus(bool status) {
  if (engine::GameObject* vehicle = currentVehicle.get())
    InitializeVehicles(&vehicle->transform(), status, true);
}

SettingManager::Controls VehicleController::GetVehicleControls() {
  engine::GameObject* vehicle = currentVehicle.get();
  if (vehicle && IsBike(*vehicle)) return SettingManager::Controls::BIKE;
  if (vehicle && IsVan(*vehicle)) return SettingManager::Controls::VAN;
  return SettingManager::Controls::PLAYER;
}

bool VehicleController::IsVehicleAvailable() {
  LevelManager* levels = Levels();
  // Levels numbered below 5 need no van: 4 passes at once, 5 needs a nonzero purchase entry for
  // either van. Without a level manager the purchases decide as well.
  if (levels && levels->CurrentLevel() < 5) return true;
  return engine::Prefs::GetInt(GameConstants::VAN1_PURCHASED, 0) != 0 ||
         engine::Prefs::GetInt(GameConstants::VAN2_PURCHASED, 0) != 0;
}

}  // namespace game
