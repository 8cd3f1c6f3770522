#pragma once
// What the play scene's panels do besides their buttons. HudCover hides the HUD's own buttons
// while a panel that covers them is open (panels can stack: pause, then settings), so no pause
// or offer button floats over a panel. Celebration throws a burst of confetti and coins over a
// won level's panel each time it opens.

#include <vector>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace engine {
class RectTransform;
}

namespace game {

class HudCover : public engine::Behaviour {
  KC_TYPE(HudCover)

 public:
  std::vector<engine::Ref<engine::GameObject>> hidden;

  void OnEnable() override;
  void OnDisable() override;
  static void Describe(engine::TypeBuilder<HudCover>& t);
  // Other covering panels of the same canvas that are open now.
  int OthersOpen() const;
};

class Celebration : public engine::Behaviour {
  KC_TYPE(Celebration)

 public:
  static constexpr int kPieces = 48;
  static constexpr float kSeconds = 2.4f;

  // Pieces in the air now; for tests and the driver's print.
  int flying = 0;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  static void Describe(engine::TypeBuilder<Celebration>& t);

 private:
  struct Piece {
    engine::Ref<engine::RectTransform> rect;
    engine::Vector2 position, velocity;
    float spin = 0, angle = 0;
  };
  void Clear();
  std::vector<Piece> pieces_;
  float age_ = 0;
  uint32_t seed_ = 0x2545f491u;
};

}  // namespace game
