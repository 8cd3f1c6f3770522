#pragma once

#include <string_view>
#include <vector>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"

namespace engine {

class Transform : public Component {
  KC_TYPE(Transform)

  Vector3 localPosition() const { return localPosition_; }
  Quaternion localRotation() const { return localRotation_; }
  Vector3 localScale() const { return localScale_; }
  void SetLocalPosition(Vector3 p);
  void SetLocalRotation(Quaternion q);
  void SetLocalScale(Vector3 s);
  // Degrees, 0..360 when read back.
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 lossyScale() const;
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetPosition(Vector3 p);
  void SetRotation(Quaternion q);
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  void LookAt(Vector3 worldTarget, Vector3 worldUp = Vector3::up());
  void Rotate(Vector3 eulerDegrees);  // in local space
  void Translate(Vector3 delta);       // in world space

  Transform* parent() const { return parent_; }
  // keepWorld: the world pose stays as it was (mounting a vehicle); otherwise the local pose does.
  void SetParent(Transform* parent, bool keepWorld = true);
  Transform* root();
  int childCount() const { return static_cast<int>(children_.size()); }
  // Null (and an error in the log) for an index out of range.
  Transform* GetChild(int index) const;
  // Direct child by name, or a path of names separated by '/'. Null when missing.
  Transform* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  bool IsChildOf(const Transform* other) const;

  // Bumped on every change of this transform's pose, for systems that mirror it (physics).
  uint32_t version() const { return version_; }
  // A system that mirrors many still poses (static physics) may give a counter that every pose
  // change here, a parent's included, bumps too: one read then tells whether any of them moved.
  // One counter per transform; null for none.
  void SetPoseChangeCounter(uint32_t* counter) { poseChangeCounter_ = counter; }
  uint32_t* poseChangeCounter() const { return poseChangeCounter_; }

 private:
  friend class GameObject;
  friend class Engine;
  void Touch();
  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  uint32_t version_ = 0;
  uint32_t* poseChangeCounter_ = nullptr;
};

}  // namespace engine
