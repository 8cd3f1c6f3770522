#pragma once
// The engine's render service: knows every active camera, light, mesh renderer and particle
// effect, runs the particle simulation each frame, and collects a DrawList for the backend. The
// null backend never collects; the simulation runs all the same.

#include <memory>
#include <vector>

#include "platform/engine/core/Bounds.h"
#include "platform/engine/render/DrawList.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/core/Matrix4x4.h"

namespace engine {

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;
class Transform;

class RenderSystem : public EngineSystem {
 public:
  explicit RenderSystem(Engine& engine);
  ~RenderSystem() override;

  // Set by each scene's builder; back to the defaults whenever a scene replaces the loaded ones.
  DrawList::Environment environment;
  void OnSceneReplaced() override { environment = {}; }

  // The drawable size, which is the Screen's: this is Screen::SetResolution, for a backend that
  // sets up its render side in one place.
  void SetScreenSize(int width, int height);
  int screenWidth() const;
  int screenHeight() const;

  // What is to be drawn now. The overload reuses a list's memory from frame to frame.
  DrawList Collect() const;
  void Collect(DrawList& out) const;

  Camera* mainCamera() const;
  // Active, enabled cameras in drawing order (by depth, then by when they came on).
  std::vector<Camera*> activeCameras() const;
  size_t rendererCount() const { return meshRenderers_.size(); }
  size_t particleSystemCount() const { return particleSystems_.size(); }

  // Drawn where a renderer has no material of its own.
  std::shared_ptr<const Material> defaultMaterial() const { return defaultMaterial_; }
  std::shared_ptr<const Material> defaultParticleMaterial() const {
    return defaultParticleMaterial_;
  }

  // The full parent chain's product of local TRS matrices.
  static Matrix4x4 LocalToWorld(const Transform& t);
  static Bounds TransformBounds(const Matrix4x4& m, const Bounds& local);

  // Components add themselves while active and enabled.
  void Register(Camera* c);
  void Unregister(Camera* c);
  void Register(Light* l);
  void Unregister(Light* l);
  void Register(MeshRenderer* r);
  void Unregister(MeshRenderer* r);
  void Register(ParticleSystem* p);
  void Unregister(ParticleSystem* p);

 private:
  void SimulateParticles();

  Engine& engine_;
  int phaseHandler_ = 0;
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::vector<MeshRenderer*> meshRenderers_;
  std::vector<ParticleSystem*> particleSystems_;
  std::shared_ptr<const Material> defaultMaterial_;
  std::shared_ptr<const Material> defaultParticleMaterial_;
};

}  // namespace engine
