#pragma once
// The player's vehicles on the vehicle holder: two motorbikes and two vans, by the stored choice.
// It parks or frees the current vehicle, mounts and dismounts the walking player, shows the rider
// and the carried food on a motorbike, and answers whether the owned vehicles allow the level.

#include <cstdint>

#include "game/world/SettingManager.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"
#include "platform/engine/core/Transform.h"

namespace game {

class LevelManager;

class VehicleController : public engine::Behaviour {
  KC_TYPE(VehicleController)

 public:
  enum class Vehicle : int32_t { BIKE = 0, VAN = 1, QUAD_COPTER = 2 };

  engine::Ref<engine::GameObject> currentVehicle;
  int32_t selectedVehicle = 0;

  void LoadVehicle();
  bool IsVehicleAvailable();
  SettingManager::Controls GetVehicleControls();
  void SetVehicle(bool status);
  void CurrentVehicleStatus(bool status);

  void Start() override;

  static void Describe(engine::TypeBuilder<VehicleController>& t);

 private:
  void TogglePlayerVehicle(bool status);
  void SetVehicleProbe(bool status);
  void InitializeVehicles(engine::Transform* vehicle, bool status, bool showVehicle);
  // Names what a vehicle lacks for its kind, once at start.
  void ReportMissingParts(const engine::GameObject& vehicle) const;
  engine::Transform* Selected();
  LevelManager* Levels();

  engine::Ref<LevelManager> levelManager;
};

}  // namespace game
