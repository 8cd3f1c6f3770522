/*
 * Forwards component and behaviour calls to the owning GameObject and its engine. Routines and
 * delayed calls are kept by the engine, with the behaviour passed along as their owner, so these
 * calls need a component already attached to an object.
 */
#include "platform/engine/core/Component.h"

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }

bool Component::CompareTag(std::string_view tag) const { return gameObject_->tag == tag; }

Behaviour::~Behaviour() = default;

void Behaviour::SetEnabled(bool value) {
  if (enabled_ == value) return;
  // Set before the engine is told, so isActiveAndEnabled already gives the new answer during that
  // call.
  enabled_ = value;
  gameObject().engine_.OnBehaviourEnabledChanged(*this);
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject().activeInHierarchy(); }

Coroutine Behaviour::StartCoroutine(Routine routine) {
  return gameObject().engine_.StartRoutine(*this, std::move(routine));
}
void Behaviour::StopCoroutine(Coroutine routine) { gameObject().engine_.StopRoutine(*this, routine); }
void Behaviour::StopAllCoroutines() { gameObject().engine_.StopRoutines(*this); }

void Behaviour::Invoke(std::string key, float delay, std::function<void()> fn) {
  // The -1 stands where InvokeRepeating passes its period, marking a call that runs once.
  gameObject().engine_.AddInvoke(*this, std::move(key), delay, -1, std::move(fn));
}
void Behaviour::InvokeRepeating(std::string key, float first, float period, std::function<void()> fn) {
  gameObject().engine_.AddInvoke(*this, std::move(key), first, period, std::move(fn));
}
void Behaviour::CancelInvoke(std::string_view key) { gameObject().engine_.CancelInvokes(*this, key, false); }
// The true flag asks for every key, which keeps this apart from cancelling an empty key.
void Behaviour::CancelInvoke() { gameObject().engine_.CancelInvokes(*this, {}, true); }
bool Behaviour::IsInvoking(std::string_view key) const { return gameObject().engine_.IsInvoking(*this, key); }

}  // namespace engine
