#pragma once
// Move, scale and turn a transform over time, with a completion callback:
//
//   Tween::Move(box, {1, 0.4f, 0}, 0.5f).SetEase(Ease::OutBack).OnComplete([this] { ... });
//
// A Tween is only an id: it may be copied, kept and used after its tween has ended (its calls
// then do nothing), and it never keeps anything alive. Tweens run in the engine's tween phase,
// in game time unless SetUnscaledTime is asked for, and begin counting when they are made: one
// made at game time T with no delay lands on its target at T + seconds, and its callback runs
// once, in that frame, after the final value is set. A tween whose target is destroyed (or
// about to be, at the end of the frame) ends quietly, without its callback.
//
// Two tweens of the same kind on one transform both run; the later one made wins each frame.
// Cancel the old one first when a new move replaces it.

#include <cstdint>
#include <functional>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Math.h"
#include "platform/tween/Ease.h"
#include "platform/tween/RotateMode.h"

namespace tween {

class Tween {
 public:
  using Callback = std::function<void()>;

  // The null target, a target that is not a finite vector or no running engine are refused with
  // an error in the log; the Tween returned is then empty and its calls do nothing. A negative
  // duration is taken as 0 (the tween lands at the next tween phase), with a warning.
  static Tween Move(engine::GameObject* target, engine::Vector3 worldPosition, float seconds);
  static Tween Move(engine::Transform* target, engine::Vector3 worldPosition, float seconds);
  static Tween MoveLocal(engine::GameObject* target, engine::Vector3 localPosition, float seconds);
  static Tween MoveLocal(engine::Transform* target, engine::Vector3 localPosition, float seconds);
  static Tween Scale(engine::GameObject* target, engine::Vector3 localScale, float seconds);
  static Tween Scale(engine::Transform* target, engine::Vector3 localScale, float seconds);
  static Tween RotateLocal(engine::GameObject* target, engine::Vector3 eulerDegrees, float seconds,
                           RotateMode mode = RotateMode::Shortest);
  static Tween RotateLocal(engine::Transform* target, engine::Vector3 eulerDegrees, float seconds,
                           RotateMode mode = RotateMode::Shortest);

  // Ends every tween on the object's own transform (not its children's), without callbacks.
  static void Cancel(engine::GameObject* target);
  static void Cancel(uint64_t id);
  static bool IsTweening(engine::GameObject* target);
  static bool IsTweening(uint64_t id);

  Tween() = default;

  Tween& SetEase(Ease ease);
  // The start value is read in the first tween phase after the delay, so the tween goes on
  // from wherever the target is by then.
  Tween& SetDelay(float seconds);
  // Runs on real frame time, through pauses (timeScale 0).
  Tween& SetUnscaledTime(bool unscaled = true);
  // Replaces any callback set before.
  Tween& OnComplete(Callback fn);
  void Cancel() const;
  bool isTweening() const;

  uint64_t id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }

 private:
  explicit Tween(uint64_t id) : id_(id) {}
  uint64_t id_ = 0;
};

}  // namespace tween
