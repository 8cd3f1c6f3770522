/*
 * Restyles the timer's plate from the time that LevelTimer holds. LateUpdate compares the urgent
 * state with the last one, recolours on a change, and while urgent drives the swell and the beeps.
 * Contrast and Over are pure colour sums that leave this state alone.
 */
#include "game/play/TimerPlate.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/play/LevelTimer.h"
#include "game/world/SoundEffects.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace game {

namespace {

float Linear(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float Luminance(engine::Color c) {
  return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}

}  // namespace

float TimerPlate::Contrast(engine::Color a, engine::Color b) {
  const float la = Luminance(a), lb = Luminance(b);
  // The 0.05 keeps the divisor above zero: white on black gives 1.05 / 0.05 = 21, equal colours
  // give 1.
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

engine::Color TimerPlate::Over(engine::Color plate, engine::Color background) {
  const float a = plate.a;
  return {plate.r * a + background.r * (1 - a), plate.g * a + background.g * (1 - a),
          plate.b * a + background.b * (1 - a), 1};
}

void TimerPlate::LateUpdate() {
  const LevelTimer* t = timer.get();
  const bool running = t && t->isRunning();
  const float left = t ? t->TimeLeft() : 0;
  const bool urgent = running && left <= kUrgentSeconds;
  if (urgent != urgent_) {
    urgent_ = urgent;
    if (engine::Image* p = plate.get()) p->SetColor(urgent ? kUrgent : kCalm);
    if (!urgent) transform().SetLocalScale(engine::Vector3::one());
    // Marks that no second has been seen yet, so the first urgent one is recorded without a beep.
    lastSecond_ = -1;
  }
  if (!urgent) return;
  // A beat each second: the plate swells as the second turns and settles through it.
  const float within = left - std::floor(left);
  // The cube makes the beat fall off fast: 9.99 seconds left gives about 1.116, 9.5 gives 1.015.
  const float swell = 1 + 0.12f * std::pow(within, 3.0f);
  transform().SetLocalScale({swell, swell, 1});
  const int second = static_cast<int>(std::ceil(left));
  // Rounding up changes the number just below each whole second: 9.0 still counts as 9, 8.99 too,
  // 7.99 as 8.
  if (second != lastSecond_ && left > 0) {
    // The effects' own low-time beep, so it follows the effects volume like every other sound.
    if (lastSecond_ >= 0) {
      SoundEffects::Play(Sfx::LowTime);
      ++ticks_;
    }
    lastSecond_ = second;
  }
}

void TimerPlate::Describe(engine::TypeBuilder<TimerPlate>& t) {
  t.Field("timer", &TimerPlate::timer)
      .Field("plate", &TimerPlate::plate)
      .Field("figures", &TimerPlate::figures)
      .Getter("urgent", [](const TimerPlate& p) { return p.urgent(); })
      .Getter("ticks", [](const TimerPlate& p) { return p.ticks(); });
}

}  // namespace game
