#pragma once
// A particle effect simulated on the CPU every frame in game time (headless runs too), drawn as
// camera-facing quads with its material. It is a Renderer, so code that walks an object's
// renderers (to swap textures, say) meets effects as well.

#include <cstdint>
#include <vector>

#include "platform/engine/core/Color.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/render/Renderer.h"

namespace engine {

class ParticleSystem : public Renderer {
  KC_TYPE(ParticleSystem)

  enum class SimulationSpace { Local, World };

  struct Particle {
    Vector3 position;  // in the simulation space
    Vector3 velocity;
    float age = 0;
    float lifetime = 1;
  };

  // Seconds of one emission cycle; a system that does not loop stops emitting after one.
  float duration = 5;
  bool loop = true;
  // Starts playing each time the object becomes active.
  bool playOnAwake = true;
  float startLifetime = 1.5f;
  float startSpeed = 1.5f;
  float startSize = 0.25f;
  Color startColor = Color::Hex(0xffd166);
  // Colour and size factor a particle reaches at the end of its life.
  Color endColor = Color::Hex(0xffd166, 0);
  float endSize = 1;
  float gravityModifier = 0;
  float rateOverTime = 10;  // particles per second while emitting
  // Never more alive at once; extra emission is dropped. Capped at kMaxParticlesLimit.
  int maxParticles = 100;
  // Particles leave a disc of this radius in the object's x-z plane, spreading up to this many
  // degrees from its +y axis.
  float shapeRadius = 0.25f;
  float shapeAngle = 20;
  SimulationSpace simulationSpace = SimulationSpace::Local;
  // 0: taken from the object, so each effect differs but every run repeats.
  uint32_t randomSeed = 0;

  static constexpr int kMaxParticlesLimit = 10000;

  // Starts emitting from the beginning of a cycle; no effect while already playing. Only while
  // enabled on an object that is active in the hierarchy.
  void Play();
  // Stops emitting; live particles fade out over their remaining life.
  void Stop();
  // Stops emitting and removes every particle.
  void StopAndClear();
  void Clear();
  void Emit(int count);
  // Advances the effect by dt seconds; the render system calls it each frame.
  void Simulate(float dt);

  // Playing from Play until Stop; a system that does not loop stays playing until its last
  // particle dies.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  bool isStopped() const { return !playing_ && particles_.empty(); }
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // A particle's colour and size at its age.
  Color ColorAt(const Particle& p) const;
  float SizeAt(const Particle& p) const;
  Vector3 WorldPosition(const Particle& p) const;

  Bounds bounds() const override;

  void OnEnable() override;
  void OnDisable() override;
  static void Describe(TypeBuilder<ParticleSystem>& t);

 private:
  int Capacity();
  void Spawn();
  float Random01();

  std::vector<Particle> particles_;
  bool playing_ = false;
  bool emitting_ = false;
  float cycleTime_ = 0;
  float emitCarry_ = 0;
  uint32_t rng_ = 0;
  bool reportedCapacity_ = false;
};

}  // namespace engine
