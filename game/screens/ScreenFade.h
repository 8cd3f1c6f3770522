#pragma once
// Scene changes fade instead of cutting. A kept overlay over every canvas opens each new scene
// out of the loading cover's colour; FadeIn brings a cover (or any panel) up over what is behind
// it instead of popping it on. Both go by real time, so a frozen game fades all the same, and
// neither takes touches.

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/core/Color.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace engine {
class Graphic;
class Image;
class Scene;
}  // namespace engine

namespace game {

class ScreenFade : public engine::Behaviour {
  KC_TYPE(ScreenFade)

 public:
  static constexpr float kSeconds = 0.3f;
  // The loading cover's cream, so the new scene grows out of the cover that hid the load.
  static constexpr engine::Color kColour = engine::Color::Hex(0xf6e3c8);

  engine::Ref<engine::Image> veil;
  // 1 at the first frame of a new scene, 0 once the fade is over.
  float opacity = 0;

  void LateUpdate() override;
  static void Describe(engine::TypeBuilder<ScreenFade>& t);
  // The kept overlay: its own canvas over all others.
  static ScreenFade* Make();
  // True while a scene that has just come is still veiled (or not yet seen by the veil).
  static bool Veiling();

 private:
  const engine::Scene* scene_ = nullptr;
  std::string sceneName_;
  double startedAt_ = -1;
};

class FadeIn : public engine::Behaviour {
  KC_TYPE(FadeIn)

 public:
  float seconds = 0.2f;
  // 0 when the object has just been shown, 1 once it is fully there.
  float progress = 1;

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  static void Describe(engine::TypeBuilder<FadeIn>& t);

 private:
  void Apply(float t);
  void Restore();
  std::vector<std::pair<engine::Ref<engine::Graphic>, engine::Color>> colours_;
  double shownAt_ = 0;
};

}  // namespace game
