/*
 * Gives game code its handle on tweens: the static makers pass a transform and an end value to the
 * engine's TweenSystem and wrap the id that comes back. Later calls look the runner up again and
 * pass that id on, so a handle holds no pointer that could dangle. Id 0 marks an empty handle
 * throughout.
 */
#include "platform/tween/Tween.h"

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Log.h"
#include "platform/tween/TweenSystem.h"

namespace tween {

using engine::GameObject;
using engine::Transform;
using engine::Vector3;
using Kind = TweenSystem::Kind;

namespace {

// Only making a tween brings the runner into being; asking about tweens never does.
TweenSystem* Runner() {
  // HasCurrent is asked first, so a call made without an engine gets null instead of reaching for
  // Current.
  return engine::Engine::HasCurrent() ? &engine::Engine::Current().System<TweenSystem>() : nullptr;
}
TweenSystem* Existing() {
  return engine::Engine::HasCurrent() ? engine::Engine::Current().FindSystem<TweenSystem>()
                                      : nullptr;
}

uint64_t Make(Kind kind, Transform* target, Vector3 to, float seconds, std::string_view what) {
  TweenSystem* s = Runner();
  if (!s) {
    engine::Log::Error("{}: no engine is running; no tween made", what);
    return 0;
  }
  return s->Start(kind, target, to, seconds, what);
}

// Null passes through, so the GameObject overloads leave the null check and its error to
// TweenSystem::Start, which logs it under the maker's name.
Transform* TransformOf(GameObject* obj) {
  return obj ? &obj->transform() : nullptr;
}

Kind RotateKind(RotateMode mode) {
  return mode == RotateMode::FullTurn ? Kind::RotateFullTurn : Kind::RotateShortest;
}

// Setters report a late call here rather than fail, so a chain of them carries on.
void WarnEnded(uint64_t id, std::string_view call) {
  engine::Log::Warning("tween {}: {} after the tween ended; ignored", id, call);
}

}  // namespace

Tween Tween::Move(GameObject* target, Vector3 worldPosition, float seconds) {
  return Move(TransformOf(target), worldPosition, seconds);
}
Tween Tween::Move(Transform* target, Vector3 worldPosition, float seconds) {
  return Tween(Make(Kind::Move, target, worldPosition, seconds, "Tween.Move"));
}
Tween Tween::MoveLocal(GameObject* target, Vector3 localPosition, float seconds) {
  return MoveLocal(TransformOf(target), localPosition, seconds);
}
Tween Tween::MoveLocal(Transform* target, Vector3 localPosition, float seconds) {
  return Tween(Make(Kind::MoveLocal, target, localPosition, seconds, "Tween.MoveLocal"));
}
Tween Tween::Scale(GameObject* target, Vector3 localScale, float seconds) {
  return Scale(TransformOf(target), localScale, seconds);
}
Tween Tween::Scale(Transform* target, Vector3 localScale, float seconds) {
  return Tween(Make(Kind::Scale, target, localScale, seconds, "Tween.Scale"));
}
Tween Tween::RotateLocal(GameObject* target, Vector3 eulerDegrees, float seconds, RotateMode mode) {
  return RotateLocal(TransformOf(target), eulerDegrees, seconds, mode);
}
Tween Tween::RotateLocal(Transform* target, Vector3 eulerDegrees, float seconds, RotateMode mode) {
  return Tween(Make(RotateKind(mode), target, eulerDegrees, seconds, "Tween.RotateLocal"));
}

void Tween::Cancel(GameObject* target) {
  if (!target) {
    engine::Log::Error("Tween.Cancel: the target is null");
    return;
  }
  // With no runner there are no tweens to end, so nothing is logged.
  if (TweenSystem* s = Existing()) s->Cancel(*target);
}

void Tween::Cancel(uint64_t id) {
  if (TweenSystem* s = Existing()) s->Cancel(id);
}

bool Tween::IsTweening(GameObject* target) {
  TweenSystem* s = Existing();
  // Unlike Cancel, a null target is simply answered with false, without an error.
  return target && s && s->IsTweening(*target);
}

bool Tween::IsTweening(uint64_t id) {
  TweenSystem* s = Existing();
  return s && s->IsTweening(id);
}

Tween& Tween::SetEase(Ease ease) {
  TweenSystem* s = Existing();
  // An empty handle stays silent because its refusal was already logged when it was made. An
  // unknown ease on a running tween does not warn here: the runner logs its own error, keeps the
  // old ease and returns true.
  if (id_ && !(s && s->SetEase(id_, ease))) WarnEnded(id_, "SetEase");
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  TweenSystem* s = Existing();
  // The delay counts from when the tween was made, not from this call: 0.25 with a duration of 0.5
  // lands 0.75 s after making.
  if (id_ && !(s && s->SetDelay(id_, seconds))) WarnEnded(id_, "SetDelay");
  return *this;
}

Tween& Tween::SetUnscaledTime(bool unscaled) {
  TweenSystem* s = Existing();
  if (id_ && !(s && s->SetUnscaledTime(id_, unscaled))) WarnEnded(id_, "SetUnscaledTime");
  return *this;
}

Tween& Tween::OnComplete(Callback fn) {
  TweenSystem* s = Existing();
  // A callback given to an ended tween is dropped, not run late. The runner marks a tween done
  // before calling its callback, so setting another on the same handle from inside it also ends in
  // the warning.
  if (id_ && !(s && s->SetOnComplete(id_, std::move(fn)))) WarnEnded(id_, "OnComplete");
  return *this;
}

void Tween::Cancel() const {
  // Cancelling an empty or ended handle does nothing and, unlike the setters, logs no warning.
  Cancel(id_);
}

bool Tween::isTweening() const {
  return IsTweening(id_);
}

}  // namespace tween
