#pragma once
// Base of the long-lived services: one shared instance per type, reachable from every screen,
// kept across scene loads; a later copy brought in by a scene removes itself.

#include <string>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"

namespace game {

template <class T>
class GenericSingletonClass : public engine::Behaviour {
 public:
  // Never null: what is not found in the loaded scenes is created, on an object named after T.
  static T* Instance() {
    if (T* live = instance.get()) return live;
    engine::Engine& engine = engine::Engine::Current();
    instance = engine.FindObjectOfType<T>();
    if (T* found = instance.get()) return found;
    engine::GameObject* object = engine.CreateGameObject(std::string(T::kTypeName));
    // Awake runs inside AddComponent, except while a scene is being built; recording here
    // covers that case too.
    instance = object->AddComponent<T>();
    return instance.get();
  }

  // The creation step. Derived services override it; one that wants to be kept and unique calls
  // this first.
  void Awake() override {
    T* recorded = instance.get();
    // A lookup made while this object was still being built may already have recorded this very
    // component; that must not count as a second copy.
    if (recorded && recorded != static_cast<T*>(this)) {
      engine::Destroy(&gameObject());
      return;
    }
    instance = static_cast<T*>(this);
    engine::DontDestroyOnLoad(&gameObject());
  }

 protected:
  GenericSingletonClass() = default;

 private:
  static inline engine::Ref<T> instance;
};

}  // namespace game
