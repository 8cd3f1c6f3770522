#pragma once
// Arrows at the two ends of a sideways list: each shows while more of the list lies beyond its
// end, so a player sees that the list scrolls, and a tap on it glides the list on by a page.

#include "platform/engine/core/Component.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace engine {
class ScrollRect;
}

namespace game {

class ScrollCue : public engine::Behaviour {
  KC_TYPE(ScrollCue)

 public:
  // Content closer to an end than this (canvas units) counts as at the end.
  static constexpr float kSlack = 2;
  static constexpr float kPageSeconds = 0.3f;

  engine::Ref<engine::ScrollRect> scroll;
  engine::Ref<engine::GameObject> previous;
  engine::Ref<engine::GameObject> next;

  void PageBack();
  void PageOn();
  void LateUpdate() override;
  static void Describe(engine::TypeBuilder<ScrollCue>& t);

  // How far the content reaches past the view's left and right edges, in the view's units.
  bool Beyond(float* before, float* after) const;

 private:
  void Page(float direction);

  bool gliding_ = false;
  float from_ = 0, to_ = 0, elapsed_ = 0;
};

}  // namespace game
