#pragma once
// Components and behaviours: the game's code is written as behaviours that the engine calls.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/core/Object.h"
#include "platform/engine/core/Ref.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
class Routine;
class Engine;

class Component : public Object {
 public:
  ~Component() override;
  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  // The scene object's tag; compare with CompareTag.
  bool CompareTag(std::string_view tag) const;

  template <class T>
  T* GetComponent() const;

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* gameObject_ = nullptr;
};

// A handle to a running routine, for StopCoroutine.
struct Coroutine {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

class Behaviour : public Component {
 public:
  ~Behaviour() override;

  bool enabled() const { return enabled_; }
  // Disabling calls OnDisable (when the object is active) and stops Update; it does not stop
  // routines or delayed calls, as players' code expects.
  void SetEnabled(bool value);
  // Active in the hierarchy and enabled.
  bool isActiveAndEnabled() const;

  // --- Lifecycle hooks. The engine calls them on the main thread only. ---

  // Once, when the object is first active in the hierarchy (at AddComponent when it already is).
  // Runs whether or not the behaviour is enabled. Other components added to the object before
  // activation exist; their Awake may not have run yet.
  virtual void Awake() {}
  // Each time the behaviour becomes active and enabled, right after Awake the first time.
  virtual void OnEnable() {}
  // Once, before the first FixedUpdate or Update of an active, enabled behaviour; every Awake of
  // the objects created with it has run.
  virtual void Start() {}
  // Once a frame while active and enabled, after the fixed steps.
  virtual void Update() {}
  // Once a frame after Update, delayed calls, routines and tweens.
  virtual void LateUpdate() {}
  // Once per fixed physics step (60 Hz), before the physics world steps.
  virtual void FixedUpdate() {}
  // A collider entered a trigger on this object; called once per entry, after the physics step.
  virtual void OnTriggerEnter(Collider& other) { (void)other; }
  // The game went to the background (true) or came back (false). Sent to active behaviours.
  virtual void OnApplicationPause(bool paused) { (void)paused; }
  // When the behaviour stops being active and enabled (deactivation, disabling, destruction).
  virtual void OnDisable() {}
  // Once, when the object or the component is destroyed at the end of a frame, if Awake ran.
  virtual void OnDestroy() {}

  // --- Step routines, owned by this behaviour; they end when its object is deactivated or
  // destroyed. StartCoroutine runs the routine at once up to its first wait.
  Coroutine StartCoroutine(Routine routine);
  void StopCoroutine(Coroutine routine);
  void StopAllCoroutines();

  // --- Delayed calls in game time, owned by this behaviour; they end when it is destroyed.
  // A key names the call for CancelInvoke and IsInvoking.
  void Invoke(std::string key, float delay, std::function<void()> fn);
  // A repeating call that missed several periods in one frame runs once, then keeps its rhythm.
  void InvokeRepeating(std::string key, float first, float period, std::function<void()> fn);
  void CancelInvoke(std::string_view key);
  void CancelInvoke();
  bool IsInvoking(std::string_view key) const;

 private:
  friend class Engine;
  friend class GameObject;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not
  bool registered_ = false;    // in the engine's behaviour list
  uint8_t hooks_ = 0;          // which per-frame hooks the class overrides (Engine::kHook bits)
  uint32_t liveRoutines_ = 0;
};

}  // namespace engine
