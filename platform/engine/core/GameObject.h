#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Transform.h"

namespace engine {

class Scene;
class Engine;

class GameObject final : public Object {
 public:
  std::string_view TypeName() const override { return "GameObject"; }
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform& transform() { return *transform_; }
  const Transform& transform() const { return *transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  // Activation runs Awake/OnEnable on the subtree that becomes active; deactivation runs
  // OnDisable and stops the subtree's routines.
  void SetActive(bool value);
  bool CompareTag(std::string_view t) const { return tag == t; }

  // The scene this object's root belongs to.
  Scene* scene() const;

  // Adds a component. On an object active in the hierarchy its Awake and OnEnable run before
  // this returns; Start runs before its first Update.
  template <class T, class... A>
  T* AddComponent(A&&... args);

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Depth first, this object first. Inactive objects only with includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Engine;
  friend class Component;
  friend class Behaviour;
  friend class Transform;
  explicit GameObject(Engine& engine, std::string name);
  Component* Attach(std::unique_ptr<Component> c);
  template <class T>
  static uint8_t HookMask();

  Engine& engine_;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  uint64_t syncedIn_ = 0;      // the activation flush that last brought this object up to date
  bool syncedActive_ = false;  // and to which state
  Scene* scene_ = nullptr;     // set on roots only
};

// --- template bodies ---

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (Transform* c : transform_->children_)
    if (auto* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy()) return out;
  for (auto* t : GetComponents<T>()) out.push_back(t);
  for (Transform* c : transform_->children_) {
    auto sub = c->gameObject().GetComponentsInChildren<T>(includeInactive);
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = transform_; t; t = t->parent_)
    if (auto* c = t->gameObject().GetComponent<T>()) return c;
  return nullptr;
}

}  // namespace engine

#include "platform/engine/core/Engine.h"

namespace engine {

template <class T>
uint8_t GameObject::HookMask() {
  uint8_t m = 0;
  if constexpr (std::is_base_of_v<Behaviour, T>) {
    // A class that does not override a hook leaves &T::Hook typed as Behaviour's; skipping
    // those keeps thousands of idle behaviours off the per-frame lists.
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>)
      m |= Engine::kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>)
      m |= Engine::kHookLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>)
      m |= Engine::kHookFixedUpdate;
  }
  return m;
}

template <class T, class... A>
T* GameObject::AddComponent(A&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
  static_assert(!std::is_same_v<T, Transform>, "every object already has its Transform");
  Registry::Ensure<T>();
  auto owned = std::make_unique<T>(std::forward<A>(args)...);
  T* raw = owned.get();
  if constexpr (std::is_base_of_v<Behaviour, T>)
    static_cast<Behaviour*>(raw)->hooks_ = HookMask<T>();
  Attach(std::move(owned));
  return raw;
}

}  // namespace engine
