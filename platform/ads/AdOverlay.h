#pragma once
// What the player sees of a full-screen house ad: a canvas over every other one showing an ad
// for a product of the game's own town (Zesty Zap hot sauce), an "Ad" badge, the seconds left,
// for rewarded formats a line saying when the reward comes, and a close button that appears
// once closing is allowed. Closing a rewarded ad before its reward asks once more, saying the
// reward is not earned. Kept across scene loads while it is open. Headless runs build it too
// (nothing draws it); the network's logic does not depend on it.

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
  // The close button shows this long after the ad opens, or at half the watch time when that
  // comes first.
  static constexpr double kCloseAfterSeconds = 2.0;

  explicit AdOverlay(engine::Engine& engine) : engine_(engine) {}
  ~AdOverlay();
  AdOverlay(const AdOverlay&) = delete;
  AdOverlay& operator=(const AdOverlay&) = delete;

  // onClose runs when the player closes the ad through its button. watchSeconds below 0: an ad
  // with no end (no countdown).
  void Open(AdFormat format, double watchSeconds, std::function<void()> onClose);
  // How far the ad has played and whether its reward is paid; each frame while it shows.
  void Advance(double elapsed, bool rewardPaid);
  void Close();
  bool isOpen() const { return static_cast<bool>(root_); }
  engine::GameObject* root() const { return root_.get(); }

 private:
  void PressClose();

  engine::Engine& engine_;
  engine::Ref<engine::GameObject> root_;
  engine::Ref<engine::Text> countdown_;
  engine::Ref<engine::Text> rewardLine_;
  engine::Ref<engine::GameObject> close_;
  std::function<void()> onClose_;
  bool rewarded_ = false;
  bool paid_ = false;
  bool warned_ = false;
  double watch_ = 0;
  double elapsed_ = 0;
  int shownSeconds_ = -2;
};

}  // namespace ads
