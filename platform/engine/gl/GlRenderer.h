#pragma once
// Draws a frame with OpenGL ES 3: the render system's draw list (a shadow pass for the shadow
// light, lit opaque surfaces, blended ones back to front, particles) and then the UI's draw list
// in batches. Surfaces of one mesh and one look (materials that differ in colour alone) are one
// instanced draw, and each is drawn by a shader variant with only what it shows (shadows,
// texture, point lights, fog), since on a software rasterizer every pixel pays for every branch.
// The shadow map is kept from frame to frame and only the texels that changed are drawn again
// (Stats::shadowTriangles counts what was drawn into it this frame).
// GPU copies of meshes and textures are made on first use and kept while their source lives;
// ReleaseGpuResources drops them all, and the next frame makes what it needs again.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/gl/FontAtlas.h"
#include "platform/engine/render/DrawList.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/ui/UISystem.h"

namespace engine {

class GlRenderer {
 public:
  struct Stats {
    int drawCalls = 0;
    int triangles = 0;        // drawn in the views and the UI
    int shadowTriangles = 0;  // drawn into the shadow map this frame
    int uiBatches = 0;
  };
  using SpriteLookup = std::function<std::shared_ptr<const Texture>(const std::string& name)>;

  static constexpr int kShadowMapSize = 2048;
  // How far in front of the main camera shadows reach, in world units.
  static constexpr float kShadowDistance = 60;

  // Needs a current GLES 3 context. Null, with *error, when the shaders cannot be built.
  static std::unique_ptr<GlRenderer> Create(std::string* error);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Without a font, labels are not drawn (the rest is).
  void SetFont(std::unique_ptr<FontAtlas> font);
  const FontAtlas* font() const { return font_.get(); }
  // How an Image's sprite name becomes a texture; without one, images show their plain colour.
  void SetSpriteLookup(SpriteLookup lookup) { sprites_ = std::move(lookup); }

  // Draws into the bound framebuffer, width x height pixels. Either list may be null.
  void Render(const DrawList* scene, const std::vector<UISystem::DrawItem>* ui, int width,
              int height);
  const Stats& stats() const { return stats_; }

  // contextLost: the context that made them is gone, so they are forgotten without a GL call.
  void ReleaseGpuResources(bool contextLost);
  size_t gpuMeshCount() const;
  size_t gpuTextureCount() const;

 private:
  struct Impl;
  explicit GlRenderer(std::unique_ptr<Impl> impl);
  void RenderScene(const DrawList& scene, int width, int height);
  void RenderUi(const std::vector<UISystem::DrawItem>& ui, int width, int height);

  std::unique_ptr<Impl> impl_;
  std::unique_ptr<FontAtlas> font_;
  SpriteLookup sprites_;
  Stats stats_;
};

}  // namespace engine
