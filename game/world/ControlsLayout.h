#pragma once
// Where the play scene's thumb controls sit: the joystick bottom left and the drive panels'
// steering left, pedals right; left-handed, each is mirrored to the other side. Applied when the
// scene starts and again when the setting changes.

#include <vector>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace engine {
class RectTransform;
}

namespace game {

class ControlsLayout : public engine::Behaviour {
  KC_TYPE(ControlsLayout)

 public:
  // Each control whose place is mirrored: the joystick, and every button of the drive panels.
  std::vector<engine::Ref<engine::RectTransform>> controls;
  bool mirrored = false;

  void Start() override;
  // Puts the controls on the side the stored setting asks for.
  void Apply();
  // The same on the live play scene's layout, if there is one.
  static void ApplyLive();

  static void Describe(engine::TypeBuilder<ControlsLayout>& t);
};

}  // namespace game
