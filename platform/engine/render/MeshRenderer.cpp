/*
 * Puts a mesh into the render system's hands while the component is enabled and takes it back on
 * disable; world bounds are derived from the mesh's own box.
 */
#include "platform/engine/render/MeshRenderer.h"

#include <cmath>

#include "platform/engine/core/Engine.h"
#include "platform/engine/render/RenderSystem.h"

namespace engine {

Bounds MeshRenderer::bounds() const {
  if (!mesh) return Bounds(transform().position(), {});
  return RenderSystem::TransformBounds(localToWorldMatrix(), mesh->bounds);
}

void MeshRenderer::OnEnable() {
  Engine::Current().System<RenderSystem>().Register(this);
}

void MeshRenderer::OnDisable() {
  // The lookup may yield null, and then there is no list to leave.
  if (auto* rs = Engine::Current().FindSystem<RenderSystem>()) rs->Unregister(this);
}

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
  t.Inherit<Renderer>();
  t.Getter("meshName", [](const MeshRenderer& r) { return r.mesh ? r.mesh->name : std::string(); });
}

}  // namespace engine
