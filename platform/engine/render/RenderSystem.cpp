/*
 * Holds lists of cameras, lights, mesh renderers and particle systems, and turns them on demand
 * into a DrawList snapshot. The lists are raw pointers without ownership, so an object must
 * unregister before it goes away. Collect works in a fixed order: draw items first, then one view
 * per active camera whose visible list indexes those items, then lights and particle batches.
 * Particles advance separately, in a handler run at the EndOfFrame phase.
 */
#include "platform/engine/render/RenderSystem.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/core/Screen.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/ParticleSystem.h"

namespace engine {

namespace {

// A repeated registration is ignored, so nothing is collected or simulated twice in a pass.
template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// The six planes (a, b, c, d with a*x + b*y + c*z + d >= 0 inside) of a view-projection matrix.
std::array<std::array<float, 4>, 6> FrustumPlanes(const Matrix4x4& m) {
  std::array<std::array<float, 4>, 6> planes{};
  for (int i = 0; i < 3; ++i)
    for (int side = 0; side < 2; ++side) {
      // Clip space keeps -w <= x <= w, which gives the planes w + x >= 0 and w - x >= 0 from the
      // matrix rows; y and z follow alike. The planes are left unnormalised, which is enough for a
      // sign test.
      auto& p = planes[static_cast<size_t>(i * 2 + side)];
      float sign = side == 0 ? 1.0f : -1.0f;
      for (int c = 0; c < 4; ++c) p[static_cast<size_t>(c)] = m(3, c) + sign * m(i, c);
    }
  return planes;
}

bool Intersects(const std::array<std::array<float, 4>, 6>& planes, const Bounds& b) {
  for (const auto& p : planes) {
    // The box's half-size along the plane normal. For the plane x >= 0, a box centred at -1 with
    // extent 1.5 reaches 0.5 inside and stays; centred at -2 it is rejected.
    float reach = std::fabs(p[0]) * b.extents.x + std::fabs(p[1]) * b.extents.y +
                  std::fabs(p[2]) * b.extents.z;
    if (p[0] * b.center.x + p[1] * b.center.y + p[2] * b.center.z + p[3] + reach < 0) return false;
  }
  // A box outside near a frustum corner may still pass, which costs a draw, but one that reaches
  // into the frustum is not dropped.
  return true;
}

// From p to the nearest point of the box, squared; 0 inside.
float NearestDistanceSquared(const Bounds& b, Vector3 p) {
  const auto gap = [](float x, float centre, float extent) {
    // Per axis: a point at 3 against a box centred on 0 with extent 1 has a gap of 2 and adds 4.
    const float d = std::fabs(x - centre) - extent;
    return d > 0 ? d * d : 0.0f;
  };
  return gap(p.x, b.center.x, b.extents.x) + gap(p.y, b.center.y, b.extents.y) +
         gap(p.z, b.center.z, b.extents.z);
}

}  // namespace

RenderSystem::RenderSystem(Engine& engine) : engine_(engine) {
  // Particles move after LateUpdate, so they leave from where their emitters ended the frame.
  phaseHandler_ = engine_.AddPhaseHandler(Phase::EndOfFrame, [this] { SimulateParticles(); });
  auto plain = std::make_shared<Material>("Default", Color::white());
  defaultMaterial_ = plain;
  auto particle = std::make_shared<Material>("Default-Particle", Color::white());
  particle->transparent = true;
  particle->flatShading = false;
  defaultParticleMaterial_ = particle;
}

RenderSystem::~RenderSystem() {
  // The handler captures this, so it must be gone before the object is.
  engine_.RemovePhaseHandler(phaseHandler_);
}

void RenderSystem::SetScreenSize(int width, int height) {
  Screen::SetResolution(width, height);
}
int RenderSystem::screenWidth() const {
  return Screen::width();
}
int RenderSystem::screenHeight() const {
  return Screen::height();
}

void RenderSystem::Register(Camera* c) {
  AddOnce(cameras_, c);
}
void RenderSystem::Unregister(Camera* c) {
  std::erase(cameras_, c);
}
void RenderSystem::Register(Light* l) {
  AddOnce(lights_, l);
}
void RenderSystem::Unregister(Light* l) {
  std::erase(lights_, l);
}
void RenderSystem::Register(MeshRenderer* r) {
  AddOnce(meshRenderers_, r);
}
void RenderSystem::Unregister(MeshRenderer* r) {
  std::erase(meshRenderers_, r);
}
void RenderSystem::Register(ParticleSystem* p) {
  AddOnce(particleSystems_, p);
}
void RenderSystem::Unregister(ParticleSystem* p) {
  std::erase(particleSystems_, p);
}

std::vector<Camera*> RenderSystem::activeCameras() const {
  std::vector<Camera*> out;
  for (Camera* c : cameras_)
    if (!c->isDestroyPending()) out.push_back(c);
  // Lower depth comes first; the stable sort keeps registration order between equal depths.
  std::stable_sort(out.begin(), out.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

Camera* RenderSystem::mainCamera() const {
  Camera* tagged = nullptr;
  Camera* any = nullptr;
  // Registration order breaks ties: the camera that came on first wins.
  for (Camera* c : cameras_) {
    if (c->isDestroyPending()) continue;
    if (c->CompareTag("MainCamera") && (!tagged || c->depth > tagged->depth)) tagged = c;
    if (!any || c->depth > any->depth) any = c;
  }
  // A tagged camera wins whatever its depth: one tagged at depth 0 beats an untagged one at depth
  // 5.
  return tagged ? tagged : any;
}

Matrix4x4 RenderSystem::LocalToWorld(const Transform& t) {
  Matrix4x4 local = Matrix4x4::TRS(t.localPosition(), t.localRotation(), t.localScale());
  // The parent goes on the left so that a point is placed in its parent's space first, then
  // carried up to the root.
  return t.parent() ? LocalToWorld(*t.parent()) * local : local;
}

Bounds RenderSystem::TransformBounds(const Matrix4x4& m, const Bounds& local) {
  Vector3 c = m.MultiplyPoint3x4(local.center);
  Vector3 e = local.extents;
  // Absolute values give each axis its farthest corner without visiting all eight. A box of extent
  // 1 turned 45 degrees about y gets x and z extents of about 1.41.
  Vector3 ext{std::fabs(m(0, 0)) * e.x + std::fabs(m(0, 1)) * e.y + std::fabs(m(0, 2)) * e.z,
              std::fabs(m(1, 0)) * e.x + std::fabs(m(1, 1)) * e.y + std::fabs(m(1, 2)) * e.z,
              std::fabs(m(2, 0)) * e.x + std::fabs(m(2, 1)) * e.y + std::fabs(m(2, 2)) * e.z};
  Bounds b;
  b.center = c;
  b.extents = ext;
  return b;
}

void RenderSystem::SimulateParticles() {
  // Simulating runs no game code, so the list cannot change under the walk.
  const float dt = static_cast<float>(engine_.deltaTime());
  for (ParticleSystem* p : particleSystems_) p->Simulate(dt);
}

DrawList RenderSystem::Collect() const {
  DrawList out;
  Collect(out);
  return out;
}

void RenderSystem::Collect(DrawList& out) const {
  // mainView and shadowLight are set below only when a match exists; otherwise they keep what
  // Clear leaves.
  out.Clear();
  out.screenWidth = Screen::width();
  out.screenHeight = Screen::height();
  out.environment = environment;

  for (const MeshRenderer* r : meshRenderers_) {
    if (!r->mesh || r->isDestroyPending()) continue;
    const Mesh& mesh = *r->mesh;
    const Matrix4x4& world = r->localToWorldMatrix();
    const Bounds wb = TransformBounds(world, mesh.bounds);
    const auto& mats = r->sharedMaterials();
    // A mesh without submesh entries still yields one item, with submesh 0.
    const size_t parts = std::max<size_t>(1, mesh.submeshes.size());
    for (size_t s = 0; s < parts; ++s) {
      // A submesh without a material of its own is not drawn, unless the renderer has none at
      // all: then the whole mesh shows in the default material rather than vanishing.
      std::shared_ptr<const Material> m;
      if (s < mats.size())
        m = mats[s];
      else if (mats.empty())
        m = defaultMaterial_;
      // A null entry in the renderer's own list ends here too; it does not fall back to the
      // default material.
      if (!m) continue;
      DrawList::Item& item = out.items.emplace_back();
      item.mesh = r->mesh;
      item.submesh = static_cast<uint32_t>(s);
      item.material = std::move(m);
      item.localToWorld = world;
      item.worldBounds = wb;
      item.castShadows = r->castShadows;
      item.receiveShadows = r->receiveShadows;
      item.hideWithin = r->hideWithin;
    }
  }

  const std::vector<Camera*> cams = activeCameras();
  const Camera* main = mainCamera();
  for (size_t i = 0; i < cams.size(); ++i) {
    const Camera& c = *cams[i];
    DrawList::View& v = out.views.emplace_back();
    v.camera = &c;
    v.view = c.worldToCameraMatrix();
    v.projection = c.projectionMatrix();
    v.viewProjection = v.projection * v.view;
    v.position = c.transform().position();
    v.forward = c.transform().forward();
    v.clearFlags = static_cast<int>(c.clearFlags);
    v.clearColor = c.backgroundColor;
    v.depth = c.depth;
    const auto planes = FrustumPlanes(v.viewProjection);
    // Past the fog's end a surface is the fog's colour, which is the sky this view clears to:
    // drawing it changes no pixel. (A view drawn over another shows it, so that one keeps it.)
    const bool fogHides = environment.fog && c.clearFlags == Camera::ClearFlags::SolidColor;
    const float fogEnd2 = environment.fogEnd * environment.fogEnd;
    for (size_t k = 0; k < out.items.size(); ++k) {
      const DrawList::Item& item = out.items[k];
      // Measured to the centre of the bounds, not to the surface; 0 turns the rule off.
      if (item.hideWithin > 0 &&
          Vector3::Distance(item.worldBounds.center, v.position) < item.hideWithin)
        continue;
      // The nearest point decides, so a box straddling the fog's end is kept. With fogEnd 50, a
      // box centred 60 straight ahead with extent 8 starts at 52 and is skipped (2704 > 2500);
      // with extent 12 it stays.
      if (fogHides && NearestDistanceSquared(item.worldBounds, v.position) > fogEnd2) continue;
      if (Intersects(planes, item.worldBounds)) v.visible.push_back(static_cast<uint32_t>(k));
    }
    if (&c == main) out.mainView = static_cast<int>(i);
  }

  float strongest = -1;
  for (const Light* l : lights_) {
    if (l->isDestroyPending()) continue;
    DrawList::Light& d = out.lights.emplace_back();
    d.type = static_cast<int>(l->type);
    d.position = l->transform().position();
    d.direction = l->transform().forward();
    d.color = l->color;
    d.intensity = l->intensity;
    d.range = l->range;
    d.shadows = l->shadows;
    // Starting from -1 lets a light of intensity 0 qualify, and the strict comparison keeps the
    // first of equals.
    if (l->shadows && l->type == Light::Type::Directional && l->intensity > strongest) {
      strongest = l->intensity;
      out.shadowLight = static_cast<int>(out.lights.size() - 1);
    }
  }

  for (const ParticleSystem* p : particleSystems_) {
    if (p->particleCount() == 0 || p->isDestroyPending()) continue;
    DrawList::ParticleBatch batch;
    batch.material = p->sharedMaterial() ? p->sharedMaterial() : defaultParticleMaterial_;
    // The batches share one particle array: after a first batch of 30, the next one of 20 has
    // first 30 and count 20.
    batch.first = static_cast<uint32_t>(out.particles.size());
    for (const ParticleSystem::Particle& q : p->particles())
      out.particles.push_back({p->WorldPosition(q), p->SizeAt(q), Color32::From(p->ColorAt(q))});
    batch.count = static_cast<uint32_t>(out.particles.size()) - batch.first;
    out.particleBatches.push_back(std::move(batch));
  }
}

}  // namespace engine
