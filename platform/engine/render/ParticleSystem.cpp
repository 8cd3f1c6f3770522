/*
 * Simulates an effect's particles: each step ages, moves and removes the live ones, then emits new
 * ones at a steady rate. Play and Stop only set state; Simulate does the work and runs whether or
 * not the effect is playing, so particles left after Stop, or spawned by a direct Emit, live out
 * their lives. Positions stay in the chosen simulation space, and WorldPosition converts them for
 * bounds and drawing.
 */
#include "platform/engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/render/RenderSystem.h"

namespace engine {

namespace {
constexpr float kGravity = 9.81f;
}

void ParticleSystem::Play() {
  if (!isActiveAndEnabled() || isDestroyPending()) {
    Log::Warning(
        "ParticleSystem on \"{}\": Play does nothing while the effect is disabled or its object "
        "inactive",
        gameObject().name);
    return;
  }
  if (playing_) return;
  playing_ = emitting_ = true;
  cycleTime_ = 0;
  emitCarry_ = 0;
}

void ParticleSystem::Stop() {
  playing_ = false;
  emitting_ = false;
}

void ParticleSystem::StopAndClear() {
  Stop();
  Clear();
}

void ParticleSystem::Clear() {
  particles_.clear();
}

int ParticleSystem::Capacity() {
  if (maxParticles >= 0 && maxParticles <= kMaxParticlesLimit) return maxParticles;
  int used = std::clamp(maxParticles, 0, kMaxParticlesLimit);
  if (!reportedCapacity_) {
    reportedCapacity_ = true;
    Log::Warning("ParticleSystem on \"{}\": maxParticles {} is outside 0..{}; using {}",
                 gameObject().name, maxParticles, kMaxParticlesLimit, used);
  }
  return used;
}

float ParticleSystem::Random01() {
  // Zero marks an unseeded generator, and xorshift can never leave zero, which is why the derived
  // seed has its low bit forced on. Once seeded, later changes to randomSeed have no effect.
  if (rng_ == 0) {
    rng_ = randomSeed ? randomSeed : static_cast<uint32_t>(instanceId() * 2654435761u) | 1u;
  }
  // xorshift32: cheap, and each effect repeats run after run.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::Spawn() {
  // The square root spreads births evenly over the disc's area: a draw of 0.25 lands at half the
  // radius, which encloses a quarter of the area.
  float a = Random01() * 2 * kPi, r = shapeRadius * std::sqrt(Random01());
  float spread = std::clamp(shapeAngle, 0.0f, 180.0f) * kDeg2Rad * Random01(),
        turn = Random01() * 2 * kPi;
  Vector3 localPos{r * std::cos(a), 0, r * std::sin(a)};
  Vector3 localDir{std::sin(spread) * std::cos(turn), std::cos(spread),
                   std::sin(spread) * std::sin(turn)};
  Particle p;
  // A positive minimum keeps ColorAt and SizeAt from dividing by zero.
  p.lifetime = std::max(0.01f, startLifetime);
  if (simulationSpace == SimulationSpace::World) {
    const Matrix4x4& m = localToWorldMatrix();
    p.position = m.MultiplyPoint3x4(localPos);
    // Only rotation is applied here, so the object's scale moves the birth point but not the
    // speed.
    p.velocity = transform().rotation() * localDir * startSpeed;
  } else {
    p.position = localPos;
    p.velocity = localDir * startSpeed;
  }
  particles_.push_back(p);
}

void ParticleSystem::Emit(int count) {
  const int cap = Capacity();
  if (particles_.capacity() < static_cast<size_t>(cap))
    particles_.reserve(static_cast<size_t>(cap));
  for (int i = 0; i < count && particleCount() < cap; ++i) Spawn();
}

void ParticleSystem::Simulate(float dt) {
  // Written so that NaN is rejected along with zero and negative steps.
  if (!(dt > 0)) return;
  // Ageing first, so that a particle born this step keeps its whole life.
  const Vector3 gravity = Vector3{0, -kGravity * gravityModifier, 0} * dt;
  // Gravity pulls down in the world; in local space that is the object's down.
  const Vector3 fall = simulationSpace == SimulationSpace::World
                           ? gravity
                           : transform().rotation().Inverse() * gravity;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += fall;
    p.position += p.velocity * dt;
  }
  // Removing the dead before emitting frees their places under the cap in the same step.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (emitting_) {
    float span = dt;
    cycleTime_ += dt;
    if (!loop && cycleTime_ >= duration) {
      // Only the part of the step inside the cycle emits: with duration 5, a 0.5 s step that
      // reaches 5.25 counts as 0.25 s.
      span -= cycleTime_ - std::max(0.0f, duration);
      emitting_ = false;
    }
    emitCarry_ += std::max(0.0f, rateOverTime) * std::max(0.0f, span);
    int n = static_cast<int>(emitCarry_);
    // The fraction carries over: at rate 10 and steps of 0.25 s, 2.5 spawns 2 and keeps 0.5, so
    // the next step spawns 3.
    emitCarry_ -= static_cast<float>(n);
    Emit(n);
  }
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

Color ParticleSystem::ColorAt(const Particle& p) const {
  return Color::Lerp(startColor, endColor, Clamp01(p.age / p.lifetime));
}

float ParticleSystem::SizeAt(const Particle& p) const {
  // endSize is a factor, not a size: startSize 0.5 with endSize 2 gives 0.75 at half life and 1 at
  // the end.
  return startSize * Lerp(1.0f, endSize, Clamp01(p.age / p.lifetime));
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
  return simulationSpace == SimulationSpace::World
             ? p.position
             : localToWorldMatrix().MultiplyPoint3x4(p.position);
}

Bounds ParticleSystem::bounds() const {
  if (particles_.empty()) return Bounds(transform().position(), {});
  Bounds b(WorldPosition(particles_[0]), {});
  float grow = 0;
  for (const Particle& p : particles_) {
    b.Encapsulate(WorldPosition(p));
    grow = std::max(grow, SizeAt(p));
  }
  // The loop encloses only the particles' centres, so the box grows by half the largest size.
  b.extents += Vector3::one() * (grow * 0.5f);
  return b;
}

void ParticleSystem::OnEnable() {
  Engine::Current().System<RenderSystem>().Register(this);
  if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
  StopAndClear();
  if (auto* rs = Engine::Current().FindSystem<RenderSystem>()) rs->Unregister(this);
}

void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& t) {
  t.Inherit<Renderer>();
  t.Getter("isPlaying", [](const ParticleSystem& p) { return p.isPlaying(); });
  t.Getter("isEmitting", [](const ParticleSystem& p) { return p.isEmitting(); });
  t.Getter("particleCount", [](const ParticleSystem& p) { return p.particleCount(); });
  t.Field("playOnAwake", &ParticleSystem::playOnAwake);
  t.Field("loop", &ParticleSystem::loop);
  t.Field("rateOverTime", &ParticleSystem::rateOverTime);
  t.Op("Play", &ParticleSystem::Play);
  t.Op("Stop", &ParticleSystem::Stop);
  t.Op("Clear", &ParticleSystem::Clear);
  t.Op("Emit", &ParticleSystem::Emit);
}

}  // namespace engine
