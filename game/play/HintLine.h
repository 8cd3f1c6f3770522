#pragma once
// The hint line at the foot of the screen: one short, large line for the step of the route that is
// under way, so that a new player needs nothing but the screen. "Walk to the glowing ring", then
// while the dish cooks "Cooking… 7 s" over a bar that fills as the clock hand sweeps, "Put the dish
// in the food box", "Get on the bike" (or into the van), "Follow the arrow to the customer", "Hand
// over the food".
//
// Shown through the first three levels, and on any level once the player has not come nearer
// the target for a while; in later levels it stays off unless the hints preference
// (kHintsKey: 1 on, 0 off, the default) turns it on for every step.

#include <string>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class HintLine : public engine::Behaviour {
  KC_TYPE(HintLine)

 public:
  // The preference that turns the hints on for every level (int, 1 on, 0 off).
  static constexpr const char* kHintsKey = "food_hints";
  // Levels (0-based) below this always show hints.
  static constexpr int kTeachingLevels = 3;
  // Seconds in control without coming nearer than this many metres that count as lost.
  static constexpr float kLostSeconds = 8;
  static constexpr float kProgressMetres = 1.5f;

  // The plate behind the line, the line, and the cooking bar (filled horizontally).
  engine::Ref<engine::GameObject> plate;
  engine::Ref<engine::Text> line;
  engine::Ref<engine::Image> cookingBar;

  // What the line says now; empty when nothing is under way that needs words.
  std::string Hint();
  // Whether the line is shown now, and why it may be.
  bool Wanted();
  bool lost() const { return lost_; }
  // The stored choice: true when the hints are on for every level. A stored value other than 0
  // or 1 is named once in the log and read as off.
  bool HintsOn();
  // The cooking so far, 0..1, while the dish cooks; below 0 otherwise.
  float cookingShare() const { return cooking_; }

  static void Describe(engine::TypeBuilder<HintLine>& t);

  void Update() override;

 private:
  void TrackProgress(float dt);

  int checkpoint_ = -1;
  int level_ = -1;
  float best_ = 1e9f;
  float sinceBest_ = 0;
  bool lost_ = false;
  float cooking_ = -1;
  double cookStart_ = -1;
  int warnedValue_ = 0;
  bool warned_ = false;
  std::string shown_;
};

}  // namespace game
