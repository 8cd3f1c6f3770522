#pragma once
// On wide phone screens the interface follows the height more than the width, so that panels
// made for 16:9 are not cut at the top and bottom.

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace engine {
class CanvasScaler;
}

namespace game {

class TallScreenUIScaler : public engine::Behaviour {
  KC_TYPE(TallScreenUIScaler)

 public:
  // The match between width and height for a screen of the given size: targetScale for a
  // screen at least 600 pixels wider than high or at most 1600 pixels wide, 0 otherwise.
  static float MatchFor(int width, int height, float targetScale);

  void Awake() override;

  static void Describe(engine::TypeBuilder<TallScreenUIScaler>& t);

 private:
  engine::Ref<engine::CanvasScaler> canvasScaler;
  float TargetScale = 0.8f;
};

}  // namespace game
