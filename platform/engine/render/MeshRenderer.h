#pragma once
// Draws a mesh with its materials.

#include <memory>

#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
  KC_TYPE(MeshRenderer)

  // Often one of Mesh::Shared's primitives, shared by many renderers.
  std::shared_ptr<const Mesh> mesh;

  Bounds bounds() const override;

  void OnEnable() override;
  void OnDisable() override;
  static void Describe(TypeBuilder<MeshRenderer>& t);
};

}  // namespace engine
