#pragma once
// The engine's runner of tweens: holds the running ones and steps them in Phase::Tweens.
// Made on first use by engine.System<TweenSystem>(); game code goes through Tween.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/tween/Ease.h"

namespace tween {

class TweenSystem final : public engine::EngineSystem {
 public:
  enum class Kind : uint8_t { Move, MoveLocal, Scale, RotateShortest, RotateFullTurn };

  explicit TweenSystem(engine::Engine& engine);
  ~TweenSystem() override;
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  // Checks the input (see Tween) and gives the new tween's id, or 0 when it was refused.
  // `what` names the call in messages ("Tween.Move").
  uint64_t Start(Kind kind, engine::Transform* target, engine::Vector3 to, float seconds,
                 std::string_view what);

  // Each answers false when no tween of that id is running.
  bool SetEase(uint64_t id, Ease ease);
  bool SetDelay(uint64_t id, float seconds);
  bool SetUnscaledTime(uint64_t id, bool unscaled);
  bool SetOnComplete(uint64_t id, std::function<void()> fn);

  // Cancelled tweens end at once, without their callbacks, and keep the value they last set.
  bool Cancel(uint64_t id);
  int Cancel(const engine::GameObject& target);
  bool IsTweening(uint64_t id) const;
  bool IsTweening(const engine::GameObject& target) const;
  size_t runningCount() const;

 private:
  struct Entry {
    uint64_t id = 0;
    Kind kind = Kind::Move;
    engine::Ref<engine::Transform> target;
    engine::Vector3 from, to;
    // Shortest turns: the start pose and the turn from it to the end pose.
    engine::Quaternion fromRotation;
    engine::Vector3 turnAxis{1, 0, 0};
    float turnDegrees = 0;
    float duration = 0;
    float delay = 0;
    double elapsed = 0;
    uint64_t madeInFrame = 0;
    Ease ease = kDefaultEase;
    bool unscaled = false;
    bool begun = false;
    bool done = false;
    std::function<void()> onComplete;
  };

  void Step();
  static void Begin(Entry& e, engine::Transform& t);
  static void Apply(const Entry& e, engine::Transform& t, float eased);
  static void ApplyEnd(const Entry& e, engine::Transform& t);
  Entry* Find(uint64_t id);
  const Entry* Find(uint64_t id) const;
  void Remove(Entry& e);

  engine::Engine& engine_;
  int phaseHandler_ = 0;
  // Callbacks may start and cancel tweens while Step walks this list, so Step goes by index,
  // new tweens wait at the end for the next frame and cancelled ones are only marked.
  std::vector<Entry> entries_;
  bool walking_ = false;
};

}  // namespace tween
