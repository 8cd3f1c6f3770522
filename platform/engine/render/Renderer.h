#pragma once
// What every drawn component shares: its materials, shadow switches and world bounds. Turning a
// renderer off (SetEnabled(false)) or deactivating its object takes it out of the draw list.

#include <memory>
#include <vector>

#include "platform/engine/core/Bounds.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/core/Matrix4x4.h"
#include "platform/engine/core/Registry.h"

namespace engine {

class Renderer : public Behaviour {
 public:
  bool castShadows = true;
  bool receiveShadows = true;
  // A camera nearer than this (metres, to the middle of the bounds) does not draw it: a marker
  // over the player would otherwise fill the view of a camera pulled in close. 0: always drawn.
  float hideWithin = 0;

  // The materials as given, possibly shared with other renderers. Material i draws submesh i.
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  std::shared_ptr<Material> sharedMaterial() const {
    return materials_.empty() ? nullptr : materials_[0];
  }
  void SetSharedMaterial(std::shared_ptr<Material> material);
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);

  // This renderer's own copy of its first material, made on first use, so that a change to it
  // shows on this renderer alone. Null when the renderer has no material.
  Material* material();
  // Own copies of every material, as material() makes them.
  std::vector<Material*> materials();

  // The local-to-world matrix of the object, recomputed only when its transform (or a parent's)
  // has moved since the last call.
  const Matrix4x4& localToWorldMatrix() const;
  // World-space box around what is drawn.
  virtual Bounds bounds() const = 0;

  static void Describe(TypeBuilder<Renderer>& t);

 private:
  Material* Own(size_t index);
  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<bool> owned_;
  mutable Matrix4x4 world_;
  mutable uint32_t worldVersion_ = 0;
  mutable bool worldValid_ = false;
};

}  // namespace engine
