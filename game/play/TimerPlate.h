#pragma once
// The level timer's look: a dark rounded plate behind the white figures, so they read over
// bright sky and dark walls alike, that turns red and beats in the last ten seconds, with a tick
// each second. The figures themselves stay LevelTimer's to write.

#include "platform/engine/core/Color.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class LevelTimer;

class TimerPlate : public engine::Behaviour {
  KC_TYPE(TimerPlate)

 public:
  // The last seconds that are urgent.
  static constexpr float kUrgentSeconds = 10;
  static constexpr engine::Color kFigures = engine::Color::Hex(0xffffff);
  static constexpr engine::Color kCalm = engine::Color::Hex(0x2b1d14, 0.9f);
  static constexpr engine::Color kUrgent = engine::Color::Hex(0xb3261e, 0.92f);

  engine::Ref<LevelTimer> timer;
  engine::Ref<engine::Image> plate;
  engine::Ref<engine::Text> figures;

  bool urgent() const { return urgent_; }
  // Ticks played so far.
  int ticks() const { return ticks_; }

  // Contrast of two colours as the web's accessibility rules reckon it (1 to 21).
  static float Contrast(engine::Color a, engine::Color b);
  // The plate's colour laid over a background.
  static engine::Color Over(engine::Color plate, engine::Color background);

  static void Describe(engine::TypeBuilder<TimerPlate>& t);

  void LateUpdate() override;

 private:
  bool urgent_ = false;
  int lastSecond_ = -1;
  int ticks_ = 0;
};

}  // namespace game
