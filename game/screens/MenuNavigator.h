#pragma once
// Keyboard and controller play of the menus: the arrows, WASD or the pad's cross move a highlight
// to the nearest button that way, Enter, Space or the pad's south button press it. While a modal
// panel is open only its own buttons can be reached. The pad's east button is back, like Escape.

#include <vector>

#include "platform/engine/ui/Button.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace engine {
class Button;
}

namespace game {

class MenuNavigator : public engine::Behaviour {
  KC_TYPE(MenuNavigator)

 public:
  static constexpr float kHighlightScale = 1.12f;

  // Escape, Android's back key or the pad's east button, this frame.
  static bool BackPressed();

  // Panels that cover the screen when open, in drawing order; set by the scene.
  std::vector<engine::Ref<engine::GameObject>> modals;

  void Update() override;
  void OnDisable() override;

  engine::Button* Selected() const { return selected_.get(); }
  // The buttons a key can reach now.
  std::vector<engine::Button*> Reachable() const;
  void Move(engine::Vector2 direction);

  static void Describe(engine::TypeBuilder<MenuNavigator>& t);

 private:
  void Select(engine::Button* button);

  engine::Ref<engine::Button> selected_;
  engine::Vector3 selectedScale_{1, 1, 1};
};

}  // namespace game
