#pragma once
// "WindowDemo": a lit box on the ground, a rounded panel with text in a corner and a button that
// counts its clicks with a click sound. It shows the windowed backend at work before the game's
// own scenes exist.

#include <string>

#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"
#include "platform/engine/ui/Text.h"

namespace engine {
class Engine;
}

namespace app {

inline constexpr const char* kWindowDemoScene = "WindowDemo";

// What the demo's button is bound to.
class WindowDemoCounter : public engine::Behaviour {
  KC_TYPE(WindowDemoCounter)

  int clicks = 0;
  engine::Ref<engine::Text> label;
  engine::Ref<engine::AudioSource> clickSound;

  void Click();
  static void Describe(engine::TypeBuilder<WindowDemoCounter>& t);
};

void RegisterWindowDemo(engine::Engine& engine);

}  // namespace app
