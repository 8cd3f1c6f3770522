#pragma once
// Counts a level's time down in game time, shows it as minutes and seconds, fails the level when
// it runs out, and tells whether a won level was finished early enough for the bonus.

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace engine {
class Text;
}

namespace game {

class LevelTimer : public engine::Behaviour {
  KC_TYPE(LevelTimer)

 public:
  void SetLevelTime(float time, bool isGameRevive);
  // Stops the countdown and answers whether the bonus is earned.
  bool IsCompletedEarlier();
  // Stops the countdown without an answer: a new attempt or a failure reported otherwise.
  void StopTimer() { startTimer = false; }
  bool isRunning() const { return startTimer; }
  float TimeLeft() const { return timeLeft; }

  void Start() override;
  void Update() override;

  static void Describe(engine::TypeBuilder<LevelTimer>& t);

 private:
  void SetTimerUi(float time);

  float levelTime = 0;
  float timeLeft = 0;
  engine::Ref<engine::Text> timer;
  bool startTimer = false;
  bool isGameRevive = false;
};

}  // namespace game
