#pragma once
// What the driver asks of a vehicle this step: the on-screen pedals and arrows held down, or
// their keyboard and game-controller equivalents (W / up and S / down, A D / left right, the
// triggers and the left stick). Whichever asks for more wins, so a thumb and a key never fight.
//
// Header-only, so that the motorbike kit shares it without linking against this one.

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Selectable.h"

namespace carkit {

struct DriveCommand {
  float throttle = 0;  // 0..1
  float brake = 0;     // 0..1: brakes while rolling forward, then reverses
  float steer = 0;     // -1 (left) .. 1 (right)
};

class DriveInput {
 public:
  // Names of the panel's children that BindPanel looks for.
  static constexpr const char* kAccelerate = "Accelerate";
  static constexpr const char* kBrake = "Brake";
  static constexpr const char* kLeft = "Left";
  static constexpr const char* kRight = "Right";

  engine::Ref<engine::Selectable> accelerateButton;
  engine::Ref<engine::Selectable> brakeButton;
  engine::Ref<engine::Selectable> leftButton;
  engine::Ref<engine::Selectable> rightButton;
  // Keys and the game controller count too.
  bool readDevices = true;

  // Takes the panel's four buttons by child name; false when one is missing (the others are
  // still taken).
  bool BindPanel(engine::GameObject& panel) {
    bool all = true;
    auto take = [&](const char* name, engine::Ref<engine::Selectable>& into) {
      engine::Transform* child = panel.transform().Find(name);
      engine::Selectable* s =
          child ? child->gameObject().GetComponent<engine::Selectable>() : nullptr;
      if (!s) all = false;
      into = s;
    };
    take(kAccelerate, accelerateButton);
    take(kBrake, brakeButton);
    take(kLeft, leftButton);
    take(kRight, rightButton);
    return all;
  }

  DriveCommand Read() const {
    DriveCommand c;
    c.throttle = Held(accelerateButton) ? 1.0f : 0.0f;
    c.brake = Held(brakeButton) ? 1.0f : 0.0f;
    c.steer = (Held(rightButton) ? 1.0f : 0.0f) - (Held(leftButton) ? 1.0f : 0.0f);
    if (!readDevices) return c;
    using engine::GamepadAxis;
    using engine::Input;
    const float vertical = Input::GetAxis("Vertical");  // W S, arrows, stick, d-pad
    c.throttle = std::max({c.throttle, vertical, Input::GetGamepadAxis(GamepadAxis::RightTrigger)});
    c.brake = std::max({c.brake, -vertical, Input::GetGamepadAxis(GamepadAxis::LeftTrigger)});
    const float steer = Input::GetAxis("Horizontal");
    if (std::fabs(steer) > std::fabs(c.steer)) c.steer = steer;
    c.throttle = std::clamp(c.throttle, 0.0f, 1.0f);
    c.brake = std::clamp(c.brake, 0.0f, 1.0f);
    c.steer = std::clamp(c.steer, -1.0f, 1.0f);
    return c;
  }

 private:
  static bool Held(const engine::Ref<engine::Selectable>& b) {
    const engine::Selectable* s = b.get();
    return s && s->isActiveAndEnabled() && s->isPressed();
  }
};

// A scripted hold of the controls, as the vehicles take it: throttle in -1..1 (below 0 is the
// brake pedal), steer in -1..1. Values outside are clamped with a warning; false, with an error
// naming the vehicle, for values that are not numbers.
inline bool HeldCommand(std::string_view who, const std::string& vehicle, float throttle,
                        float steer, DriveCommand* out) {
  if (!std::isfinite(throttle) || !std::isfinite(steer)) {
    engine::Log::Error("{} \"{}\": held input ({}, {}) is not a pair of numbers", who, vehicle,
                       throttle, steer);
    return false;
  }
  if (throttle < -1 || throttle > 1 || steer < -1 || steer > 1) {
    engine::Log::Warning("{} \"{}\": held input ({}, {}) is outside -1..1; clamped", who, vehicle,
                         throttle, steer);
  }
  throttle = std::clamp(throttle, -1.0f, 1.0f);
  out->throttle = std::max(0.0f, throttle);
  out->brake = std::max(0.0f, -throttle);
  out->steer = std::clamp(steer, -1.0f, 1.0f);
  return true;
}

}  // namespace carkit
