#pragma once
// How a surface looks: a colour that multiplies the vertex colours, an optional main texture,
// flat or smooth lighting and an emission that lighting does not dim.

#include <memory>
#include <string>

#include "platform/engine/core/Color.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/render/Texture.h"

namespace engine {

class Material {
 public:
  Material() = default;
  explicit Material(std::string n, Color c = Color::white()) : name(std::move(n)), color(c) {}

  std::string name;
  Color color = Color::white();
  // Null for an untextured surface. Shared: replacing it on one material leaves others alone.
  std::shared_ptr<Texture> mainTexture;
  Vector2 mainTextureScale{1, 1};
  Vector2 mainTextureOffset{0, 0};
  // Flat: the shader lights each triangle by its face normal, whatever the mesh's normals say.
  bool flatShading = true;
  Color emission = Color::black();
  // Drawn after the opaque surfaces, blended by alpha (particles, glass).
  bool transparent = false;

  // A copy with " (Instance)" after the name, for a renderer that needs a material of its own.
  std::shared_ptr<Material> Clone() const;
};

}  // namespace engine
