/*
 * Keeps a tree of local poses and works out world poses on demand by walking up the parents, so no
 * world value is cached. The world setters convert their argument into the parent's space and end
 * in the local setters, which store it and call Touch() to mark this transform and its descendants
 * as changed. SetParent relinks the tree and keeps the engine's root list and the object's
 * activation in step with it.
 */
#include "platform/engine/core/Transform.h"

#include <algorithm>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"

namespace engine {

void Transform::Touch() {
  ++version_;
  if (poseChangeCounter_) ++*poseChangeCounter_;
  // A child's world pose follows from its parent's, so the whole subtree counts as changed
  // although its local values did not.
  for (Transform* c : children_) c->Touch();
}

void Transform::SetLocalPosition(Vector3 p) {
  localPosition_ = p;
  Touch();
}
void Transform::SetLocalRotation(Quaternion q) {
  localRotation_ = q.Normalized();
  Touch();
}
void Transform::SetLocalScale(Vector3 s) {
  localScale_ = s;
  Touch();
}

Vector3 Transform::position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

Quaternion Transform::rotation() const {
  return parent_ ? (parent_->rotation() * localRotation_).Normalized() : localRotation_;
}

Vector3 Transform::lossyScale() const {
  return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::SetPosition(Vector3 p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quaternion q) {
  SetLocalRotation(parent_ ? parent_->rotation().Inverse() * q : q);
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  return position() + rotation() * Vector3::Scale(lossyScale(), local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  // Undoes TransformPoint in reverse order: translation, then rotation, then scale.
  Vector3 l = rotation().Inverse() * (world - position());
  Vector3 s = lossyScale();
  // An axis scaled to about zero cannot be undone; dividing by 1 instead avoids infinities and
  // NaN.
  auto safe = [](float v) { return std::fabs(v) < 1e-9f ? 1.0f : v; };
  return {l.x / safe(s.x), l.y / safe(s.y), l.z / safe(s.z)};
}

void Transform::LookAt(Vector3 worldTarget, Vector3 worldUp) {
  Vector3 dir = worldTarget - position();
  // A target at this very position gives no direction to look along, so the rotation stays.
  if (dir.Length() < 1e-6f) return;
  SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::Rotate(Vector3 e) {
  SetLocalRotation(localRotation_ * Quaternion::Euler(e));
}

void Transform::Translate(Vector3 delta) {
  SetPosition(position() + delta);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  if (parent == parent_) return;
  // IsChildOf counts the transform itself, so this refuses self-parenting as well as a cycle,
  // which would make root() loop for ever.
  if (parent && parent->IsChildOf(this)) {
    Log::Error("SetParent: \"{}\" cannot become a child of its own descendant \"{}\"",
               gameObject().name, parent->gameObject().name);
    return;
  }
  // World pose, activation and scene are read before relinking, because afterwards they would be
  // worked out from the new parent.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  GameObject& obj = gameObject();
  Engine& engine = obj.engine_;
  bool wasActive = obj.activeInHierarchy();
  Scene* scene = obj.scene();

  if (parent_) {
    std::erase(parent_->children_, this);
  } else {
    engine.RemoveRoot(obj);
  }
  parent_ = parent;
  ++engine.activationVersion_;
  if (parent_) {
    parent_->children_.push_back(this);
  } else {
    engine.AddRoot(obj, scene);
  }
  if (keepWorld) {
    Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
    auto safe = [](float v) { return std::fabs(v) < 1e-9f ? 1.0f : v; };
    // World scale 6 under a parent of scale 2 gives local scale 3.
    localScale_ = {ws.x / safe(ps.x), ws.y / safe(ps.y), ws.z / safe(ps.z)};
    localRotation_ = parent_ ? (parent_->rotation().Inverse() * wr).Normalized() : wr;
    localPosition_ = parent_ ? parent_->InverseTransformPoint(wp) : wp;
  }
  Touch();
  // Only a move between an active and an inactive branch changes the object's effective state.
  if (wasActive != obj.activeInHierarchy()) engine.SyncActivation(obj);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) {
    Log::Error("GetChild({}) on \"{}\", which has {} children", index, gameObject().name,
               childCount());
    return nullptr;
  }
  return children_[static_cast<size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->gameObject().name == part) {
        next = c;
        break;
      }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  // An empty path leaves cur at the start, which counts as not found.
  return const_cast<Transform*>(cur == this ? nullptr : cur);
}

int Transform::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : std::vector<Transform*>{};
  // A root has no parent list to search, so its index is its place among the scene's roots, or 0
  // without a scene.
  if (!parent_) {
    Scene* s = gameObject().scene();
    if (!s) return 0;
    auto it = std::find(s->roots_.begin(), s->roots_.end(), &gameObject());
    return static_cast<int>(it - s->roots_.begin());
  }
  auto it = std::find(list.begin(), list.end(), this);
  return static_cast<int>(it - list.begin());
}

}  // namespace engine
