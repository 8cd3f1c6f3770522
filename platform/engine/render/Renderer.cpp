/*
 * Keeps a renderer's materials beside one flag per slot that tells its own copy from a shared one.
 * Setting materials clears the flags; material() and materials() go through Own, which clones a
 * shared slot once and returns that copy afterwards. The world matrix is cached against the
 * transform's version.
 */
#include "platform/engine/render/Renderer.h"

#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/RenderSystem.h"

namespace engine {

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  std::vector<std::shared_ptr<Material>> list;
  // Null leaves the list empty rather than holding one null slot.
  if (material) list.push_back(std::move(material));
  SetSharedMaterials(std::move(list));
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
  owned_.assign(materials_.size(), false);
}

// Needs index below materials_.size(). The clone replaces the shared entry, so sharedMaterials()
// shows it too; a null slot stays null.
Material* Renderer::Own(size_t index) {
  if (!materials_[index]) return nullptr;
  if (!owned_[index]) {
    materials_[index] = materials_[index]->Clone();
    owned_[index] = true;
  }
  return materials_[index].get();
}

Material* Renderer::material() {
  return materials_.empty() ? nullptr : Own(0);
}

std::vector<Material*> Renderer::materials() {
  std::vector<Material*> out;
  for (size_t i = 0; i < materials_.size(); ++i) out.push_back(Own(i));
  return out;
}

const Matrix4x4& Renderer::localToWorldMatrix() const {
  const Transform& t = transform();
  // worldValid_ forces the first computation, even if the transform's version equals the initial
  // 0.
  if (!worldValid_ || worldVersion_ != t.version()) {
    world_ = RenderSystem::LocalToWorld(t);
    worldVersion_ = t.version();
    worldValid_ = true;
  }
  return world_;
}

void Renderer::Describe(TypeBuilder<Renderer>& t) {
  t.Getter("enabled", [](const Renderer& r) { return r.enabled(); });
  t.Field("castShadows", &Renderer::castShadows);
  t.Field("receiveShadows", &Renderer::receiveShadows);
  t.Getter("materialName", [](const Renderer& r) {
    auto m = r.sharedMaterial();
    return m ? m->name : std::string();
  });
  t.Getter("mainTextureName", [](const Renderer& r) {
    auto m = r.sharedMaterial();
    return m && m->mainTexture ? m->mainTexture->name : std::string();
  });
}

}  // namespace engine
