#pragma once
// What the player sees of a full-screen house ad: a canvas over every other one, a dark panel
// with "Ad", the seconds left, and a close button. Kept across scene loads while it is open.
// Headless runs build it too (nothing draws it); the network's logic does not depend on it.

#include <functional>

#include "platform/ads/AdTypes.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"

namespace engine {
class Engine;
class Text;
}  // namespace engine

namespace ads {

class AdOverlay {
 public:
  explicit AdOverlay(engine::Engine& engine) : engine_(engine) {}
  ~AdOverlay();
  AdOverlay(const AdOverlay&) = delete;
  AdOverlay& operator=(const AdOverlay&) = delete;

  // onClose runs when the player presses the close button.
  void Open(AdFormat format, std::function<void()> onClose);
  // The countdown; a negative value hides it (an ad that stays until it is closed).
  void SetSecondsLeft(double seconds);
  void Close();
  bool isOpen() const { return static_cast<bool>(root_); }
  engine::GameObject* root() const { return root_.get(); }

 private:
  engine::Engine& engine_;
  engine::Ref<engine::GameObject> root_;
  engine::Ref<engine::Text> countdown_;
  int shownSeconds_ = -2;
};

}  // namespace ads
