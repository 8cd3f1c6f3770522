#include "game/world/CameraController.h"

#include <fmt/format.h>

#include <cmath>

#include "game/play/GameManager.h"
#include "game/world/SettingManager.h"
#include "platform/character/PlayerController.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/UISystem.h"
#include "platform/joystick/Joystick.h"
#include "platform/rig/FreeLookRig.h"

namespace game {

namespace {

// The finger that looks, if any: with the joystick held, the first other finger; without, the
// first finger, or the second when a scripted hold stands for a thumb on the joystick. A finger
// that went down on a button or a panel works that, not the view.
bool FindLookTouch(const joystick::Joystick* stick, engine::Touch& touch) {
  const int count = engine::Input::touchCount();
  if (count == 0) return false;
  if (stick && stick->isHeld()) {
    int index = 0;
    while (index < count && engine::Input::GetTouch(index).fingerId == stick->fingerId()) ++index;
    if (index >= count) return false;
    touch = engine::Input::GetTouch(index);
  } else {
    // Keys and the game controller move it with no thumb at all, so every finger is free to look.
    const bool thumb =
        stick && stick->hasScriptedHold() && (stick->Vertical() != 0 || stick->Horizontal() != 0);
    if (count == 1 && thumb) return false;
    const int index = thumb ? 1 : 0;
    if (index >= count) return false;
    touch = engine::Input::GetTouch(index);
  }
  if (auto* ui = engine::Engine::Current().FindSystem<engine::UISystem>())
    if (ui->IsFingerOverUI(touch.fingerId)) return false;
  return true;
}

}  // namespace

engine::Vector2 TouchLookInput(const joystick::Joystick* stick, float factor) {
  engine::Touch touch;
  if (!FindLookTouch(stick, touch)) return {};
  // A finger at rest gives nothing: keeping the last drag's rate would spin the view under a
  // finger that does not move.
  if (touch.phase != engine::TouchPhase::Moved) return {};
  return {touch.deltaPosition.x * factor, touch.deltaPosition.y * factor};
}

bool LookFingerDown(const joystick::Joystick* stick) {
  engine::Touch touch;
  return FindLookTouch(stick, touch) && touch.phase != engine::TouchPhase::Ended &&
         touch.phase != engine::TouchPhase::Canceled;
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
  bool looking = false, walking = false;
  if (ControlsAllowed()) {
    const character::PlayerController* walker = userControl.get();
    const joystick::Joystick* stick = walker ? walker->joystick.get() : nullptr;
    look = TouchLookInput(stick, kLookFactor);
    looking = LookFingerDown(stick) ||
              std::fabs(engine::Input::GetAxis("LookHorizontal")) > 0.05f ||
              std::fabs(engine::Input::GetAxis("LookVertical")) > 0.05f;
    walking = walker && walker->moveVector().Length() > 0.1f;
  }
  sinceLook_ = looking ? 0 : sinceLook_ + static_cast<float>(engine::Time::deltaTime());
  x = look.x;
  y = look.y;
  if (rig::FreeLookRig* freeLook = freeLookRig.get()) {
    freeLook->SetHorizontalInput(x);
    freeLook->SetVerticalInput(y);
    freeLook->recentre = walking && sinceLook_ >= kRecentreWait;
  }
}

void CameraController::OnDisable() {
  x = y = 0;
  if (rig::FreeLookRig* freeLook = freeLookRig.get()) {
    freeLook->SetHorizontalInput(0);
    freeLook->SetVerticalInput(0);
    freeLook->recentre = false;
  }
}

}  // namespace game
