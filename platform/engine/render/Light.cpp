/*
 * Enters a light in the render system while it is enabled and takes it out when disabled,
 * tolerating a missing system then, and exposes its settings by name.
 */
#include "platform/engine/render/Light.h"

#include "platform/engine/core/Engine.h"
#include "platform/engine/render/RenderSystem.h"

namespace engine {

void Light::OnEnable() {
  Engine::Current().System<RenderSystem>().Register(this);
}

void Light::OnDisable() {
  if (auto* rs = Engine::Current().FindSystem<RenderSystem>()) rs->Unregister(this);
}

void Light::Describe(TypeBuilder<Light>& t) {
  t.Getter("enabled", [](const Light& l) { return l.enabled(); });
  t.Field("type", &Light::type);
  t.Field("intensity", &Light::intensity);
  t.Field("shadows", &Light::shadows);
  t.Field("range", &Light::range);
}

}  // namespace engine
