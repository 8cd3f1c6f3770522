/*
 * Builds a scene object around its Transform, and hands changes of active state and newly attached
 * components to the engine, which runs the hooks they call for.
 */
#include "platform/engine/core/GameObject.h"

#include "platform/engine/core/Engine.h"

namespace engine {

GameObject::GameObject(Engine& engine, std::string n) : name(std::move(n)), engine_(engine) {
  auto t = std::make_unique<Transform>();
  t->gameObject_ = this;
  transform_ = t.get();
  components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = transform_; t; t = t->parent_)
    if (!t->gameObject().activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  activeSelf_ = value;
  // Bumped before the sync, so that an active state computed under the older version is no longer
  // taken as current.
  ++engine_.activationVersion_;
  engine_.SyncActivation(*this);
}

Scene* GameObject::scene() const {
  const Transform* t = transform_;
  while (t->parent_) t = t->parent_;
  return t->gameObject().scene_;
}

Component* GameObject::Attach(std::unique_ptr<Component> c) {
  c->gameObject_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  engine_.OnComponentAttached(*this, *raw);
  return raw;
}

}  // namespace engine
