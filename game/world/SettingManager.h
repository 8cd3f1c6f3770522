#pragma once
// The play scene's control modes: walking, riding a motorbike, driving a van. For each it decides
// which cameras are on, which control panel shows and whether walking input is accepted; it also
// switches the clock close-up and puts the walking camera's orbit back at level load.

#include <cstdint>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace bikekit {
class BikeCamera;
}
namespace carkit {
class CarCamera;
}

namespace game {

class CameraController;

class SettingManager : public engine::Behaviour {
  KC_TYPE(SettingManager)

 public:
  enum class Controls : int32_t { PLAYER = 0, BIKE = 1, VAN = 2, QUAD_COPTER = 3 };

  bool allowPlayerControls = false;

  void SetCamera(Controls controls);
  void SetPlayerControls(Controls controls);
  void SetClockCamera(bool status);
  void SetCameraToPlayer();

  void SetCameraMode(int controls) { SetCamera(static_cast<Controls>(controls)); }

  engine::Ref<engine::GameObject> mainCamera;
  engine::Ref<engine::GameObject> carCameraObject;
  engine::Ref<engine::GameObject> playerCamera;
  engine::Ref<engine::GameObject> clockCamera;

  void Start() override;
  void Update() override;

  static void Describe(engine::TypeBuilder<SettingManager>& t);

 private:
  engine::Ref<CameraController> cameraController;
  engine::Ref<bikekit::BikeCamera> bikeCamera;
  engine::Ref<carkit::CarCamera> carCamera;
  bool followVan = false;
};

}  // namespace game
