/*
 * Copies a material, marking the copy's name once however often it is cloned.
 */
#include "platform/engine/render/Material.h"

namespace engine {

std::shared_ptr<Material> Material::Clone() const {
  auto m = std::make_shared<Material>(*this);
  constexpr std::string_view kSuffix = " (Instance)";
  if (!name.ends_with(kSuffix)) m->name += kSuffix;
  return m;
}

}  // namespace engine
