#pragma once
// One frame's worth of what is to be drawn, collected by the render system for a backend. Meshes
// and materials are held by shared pointers, so a backend may key its GPU copies on them (and
// keep weak pointers to notice when one is gone).

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/core/Bounds.h"
#include "platform/engine/core/Color.h"
#include "platform/engine/core/Color32.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/core/Matrix4x4.h"
#include "platform/engine/render/Mesh.h"

namespace engine {

class Camera;

struct DrawList {
  // One submesh of one renderer.
  struct Item {
    std::shared_ptr<const Mesh> mesh;
    uint32_t submesh = 0;
    std::shared_ptr<const Material> material;
    Matrix4x4 localToWorld;
    Bounds worldBounds;
    bool castShadows = true;
    bool receiveShadows = true;
    float hideWithin = 0;  // Renderer::hideWithin
  };
  // One camera's pass, in the order passes are drawn.
  struct View {
    const Camera* camera = nullptr;  // valid during the frame it was collected in
    Matrix4x4 view;
    Matrix4x4 projection;
    Matrix4x4 viewProjection;
    Vector3 position;
    Vector3 forward;
    int clearFlags = 0;  // Camera::ClearFlags
    Color clearColor;
    float depth = 0;
    // Items whose bounds touch this camera's view, as indices into items.
    std::vector<uint32_t> visible;
  };
  struct Light {
    int type = 0;  // Light::Type
    Vector3 position;
    Vector3 direction;  // where the light travels
    Color color;
    float intensity = 1;
    float range = 10;
    bool shadows = false;
  };
  struct Particle {
    Vector3 position;  // world
    float size = 1;
    Color32 color;
  };
  // Consecutive particles drawn with one material.
  struct ParticleBatch {
    std::shared_ptr<const Material> material;
    uint32_t first = 0;
    uint32_t count = 0;
  };
  struct Environment {
    Color ambient = Color::Hex(0x8a7f73);
    bool fog = false;
    Color fogColor = Color::Hex(0xf6e7d0);
    float fogStart = 60;
    float fogEnd = 160;
  };

  int screenWidth = 0;
  int screenHeight = 0;
  std::vector<Item> items;
  std::vector<View> views;  // lowest camera depth first
  int mainView = -1;        // the view of Camera::main(), or -1
  std::vector<Light> lights;
  int shadowLight = -1;  // the light that casts shadows, or -1
  std::vector<Particle> particles;
  std::vector<ParticleBatch> particleBatches;
  Environment environment;

  void Clear();
};

}  // namespace engine
