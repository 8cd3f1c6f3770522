#include "game/world/CameraController.h"

#include <fmt/format.h>

#include "game/play/GameManager.h"
#include "game/world/SettingManager.h"
#include "platform/character/PlayerController.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/UISystem.h"
#include "platform/joystick/Joystick.h"
#include "platform/rig/FreeLookRig.h"

namespace game {

engine::Vector2 TouchLookInput(const joystick::Joystick* stick, float factor) {
  const int count = engine::Input::touchCount();
  if (count == 0) return {};
  engine::Touch touch;
  if (stick && stick->isHeld()) {
    // The joystick's own finger steers the cook; the first other finger looks, whichever of the
    // two went down first.
    int index = 0;
    while (index < count && engine::Input::GetTouch(index).fingerId == stick->fingerId()) ++index;
    if (index >= count) return {};
    touch = engine::Input::GetTouch(index);
  } else {
    // A scripted hold stands for a thumb on the joystick that the touches do not show. Keys and
    // the game controller move it with no thumb at all, so every finger is free to look.
    const bool thumb =
        stick && stick->hasScriptedHold() && (stick->Vertical() != 0 || stick->Horizontal() != 0);
    if (count == 1 && thumb) return {};
    const int index = thumb ? 1 : 0;
    if (index >= count) return {};
    touch = engine::Input::GetTouch(index);
  }
  // A finger at rest gives nothing: keeping the last drag's rate would spin the view under a
  // finger that does not move.
  if (touch.phase != engine::TouchPhase::Moved) return {};
  // A finger that went down on a button or a panel works that, not the view.
  if (auto* ui = engine::Engine::Current().FindSystem<engine::UISystem>())
    if (ui->IsFingerOverUI(touch.fingerId)) return {};
  return {touch.deltaPosition.x * factor, touch.deltaPosition.y * factor};
}

void CameraController::Describe(engine::TypeBuilder<CameraController>& t) {
  using C = CameraController;
  t.Field("freeLookRig", &C::freeLookRig)
      .Field("target", &C::target)
      .Field("rotateSpeed", &C::rotateSpeed)
      .Getter(
          "offset",
          [](const C& c) { return fmt::format("{} {} {}", c.offset.x, c.offset.y, c.offset.z); })
      .Field("userControl", &C::userControl)
      .Field("targetPoint", &C::targetPoint)
      .Field("x", &C::x)
      .Field("y", &C::y);
}

void CameraController::Start() {
  if (engine::Transform* t = target.get(); t && t->childCount() > 0) targetPoint = t->GetChild(0);
  if (GameManager* manager = GameManager::Instance()) userControl = manager->playerController.get();
}

bool CameraController::ControlsAllowed() const {
  GameManager* manager = GameManager::Instance();
  return manager && manager->settingManager && manager->settingManager->allowPlayerControls;
}

void CameraController::LateUpdate() {
  engine::Vector2 look;
  if (ControlsAllowed()) {
    const character::PlayerController* walker = userControl.get();
    look = TouchLookInput(walker ? walker->joystick.get() : nullptr, kLookFactor);
  }
  x = look.x;
  y = look.y;
  if (rig::FreeLookRig* freeLook = freeLookRig.get()) {
    freeLook->SetHorizontalInput(x);
    freeLook->SetVerticalInput(y);
  }
}

void CameraController::OnDisable() {
  x = y = 0;
  if (rig::FreeLookRig* freeLook = freeLookRig.get()) {
    freeLook->SetHorizontalInput(0);
    freeLook->SetVerticalInput(0);
  }
}

}  // namespace game
