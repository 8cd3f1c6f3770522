/*
 * Checks the life of a particle effect: starting, emitting, stopping, hiding, and the cap on its
 * number. Most tests set a rate and a lifetime, run a known number of frames at 60 per second, and
 * compare the count with rate times time. Others emit by hand or fill in a particle directly, with
 * no frames run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/render/RenderSystem.h"
#include "tests/render/RenderTestSupport.h"

namespace engine {
namespace {

using rendertest::EngineFixture;
using rendertest::Near;
using ::testing::HasSubstr;

class ParticleSystemTest : public EngineFixture {
 protected:
  // The scope stays open while the fields are set, so playOnAwake is already written when it
  // closes on return. With the default settings the count levels off at 20 per second * 1 second =
  // 20.
  ParticleSystem* MakeEffect(bool playOnAwake = false) {
    GameObject* o = Make("CheckPoint");
    Engine::ConstructionScope scope(engine());
    auto* p = o->AddComponent<ParticleSystem>();
    p->playOnAwake = playOnAwake;
    p->rateOverTime = 20;
    p->startLifetime = 1;
    return p;
  }
};

TEST_F(ParticleSystemTest, PlayEmitsStopLetsTheParticlesDieOut) {
  ParticleSystem* p = MakeEffect();
  Frames(30);
  EXPECT_FALSE(p->isPlaying());
  EXPECT_EQ(p->particleCount(), 0);

  p->Play();
  EXPECT_TRUE(p->isPlaying());
  Frames(30);  // half a second at 20 per second
  // The tolerance of 1 covers a birth or death falling on either side of a frame boundary.
  EXPECT_NEAR(p->particleCount(), 10, 1);
  Frames(60);  // a full lifetime: as many die as are born
  EXPECT_NEAR(p->particleCount(), 20, 1);

  p->Stop();
  EXPECT_FALSE(p->isPlaying());
  EXPECT_FALSE(p->isEmitting());
  EXPECT_TRUE(p->IsAlive());
  // Stop ends births only, so the particles already out live on. Half a lifetime later about half
  // are left.
  const int left = p->particleCount();
  Frames(30);
  EXPECT_GT(p->particleCount(), 0);
  EXPECT_LT(p->particleCount(), left);
  // 30 + 31 = 61 frames, one more than the 60 of a full lifetime.
  Frames(31);
  EXPECT_EQ(p->particleCount(), 0);
  EXPECT_FALSE(p->IsAlive());
  EXPECT_TRUE(p->isStopped());
}

TEST_F(ParticleSystemTest, PlayOnAwakeFollowsActivationAndHidingClears) {
  ParticleSystem* p = MakeEffect(true);
  EXPECT_TRUE(p->isPlaying());
  Frames(20);
  EXPECT_GT(p->particleCount(), 0);
  p->gameObject().SetActive(false);
  EXPECT_FALSE(p->isPlaying());
  // Hiding clears the particles at once; no frame has run since.
  EXPECT_EQ(p->particleCount(), 0);
  Frames(10);
  EXPECT_EQ(p->particleCount(), 0) << "an inactive effect does not run";
  p->gameObject().SetActive(true);
  EXPECT_TRUE(p->isPlaying());
}

TEST_F(ParticleSystemTest, PlayOnAHiddenEffectIsReportedAndIgnored) {
  ParticleSystem* p = MakeEffect();
  p->gameObject().SetActive(false);
  p->Play();
  EXPECT_FALSE(p->isPlaying());
  EXPECT_THAT(log.Warnings(), ::testing::ElementsAre(HasSubstr("\"CheckPoint\"")));
  p->Stop();  // stopping a hidden effect is what the checkpoint flow does: no complaint
  EXPECT_EQ(log.Warnings().size(), 1u);
}

TEST_F(ParticleSystemTest, ACycleThatDoesNotLoopEndsWhenItsLastParticleDies) {
  ParticleSystem* p = MakeEffect();
  p->loop = false;
  // Half a second at 20 per second gives about 10 particles. Frame 31 is just past the end, so
  // emission is over while the effect still counts as playing.
  p->duration = 0.5f;
  p->Play();
  Frames(31);
  EXPECT_FALSE(p->isEmitting());
  EXPECT_TRUE(p->isPlaying());
  const int emitted = p->particleCount();
  EXPECT_NEAR(emitted, 10, 1);
  // The last particle is born near 0.5 s and dies near 1.5 s, or frame 90; this reaches frame 91.
  Frames(60);
  EXPECT_EQ(p->particleCount(), 0);
  EXPECT_FALSE(p->isPlaying());
}

TEST_F(ParticleSystemTest, TheCapHoldsAndBadCapsAreReported) {
  ParticleSystem* p = MakeEffect();
  // 5000 / 60 is about 83 births a frame, so the cap of 40 is met almost at once.
  p->rateOverTime = 5000;
  p->maxParticles = 40;
  p->Play();
  Frames(10);
  EXPECT_EQ(p->particleCount(), 40);
  p->maxParticles = -3;
  Frames(61);
  EXPECT_EQ(p->particleCount(), 0) << "every particle ages out and none may be born";
  // The bad cap stands for 61 frames but is reported once.
  EXPECT_THAT(log.Warnings(), ::testing::ElementsAre(HasSubstr("maxParticles -3")));
}

TEST_F(ParticleSystemTest, RunsInGameTime) {
  ParticleSystem* p = MakeEffect();
  p->Play();
  engine().SetTimeScale(0);
  // With game time stopped, a playing effect has no time in which to emit.
  Frames(30);
  EXPECT_EQ(p->particleCount(), 0);
  engine().SetTimeScale(1);
  Frames(30);
  EXPECT_GT(p->particleCount(), 0);
}

TEST_F(ParticleSystemTest, LocalParticlesRideWithTheirObjectWorldOnesStayBehind) {
  ParticleSystem* local = MakeEffect();
  ParticleSystem* world = MakeEffect();
  world->simulationSpace = ParticleSystem::SimulationSpace::World;
  for (ParticleSystem* p : {local, world}) {
    // Without speed or radius the particle starts exactly at the object, so any later offset comes
    // from moving the object.
    p->startSpeed = 0;
    p->shapeRadius = 0;
    p->Emit(1);
    p->transform().SetPosition({10, 0, 0});
  }
  EXPECT_TRUE(Near(local->WorldPosition(local->particles()[0]), {10, 0, 0}));
  EXPECT_TRUE(Near(world->WorldPosition(world->particles()[0]), {0, 0, 0}));
  EXPECT_TRUE(local->bounds().Contains({10, 0, 0}));
}

TEST_F(ParticleSystemTest, ColourAndSizeChangeOverALife) {
  ParticleSystem* p = MakeEffect();
  p->startColor = Color(1, 0, 0, 1);
  p->endColor = Color(0, 0, 1, 0);
  p->startSize = 2;
  p->endSize = 0.5f;
  ParticleSystem::Particle half;
  half.lifetime = 2;
  // Age 1 of 2 is halfway: red goes from 1 to 0 and alpha from 1 to 0, so both are 0.5.
  half.age = 1;
  Color c = p->ColorAt(half);
  EXPECT_FLOAT_EQ(c.r, 0.5f);
  EXPECT_FLOAT_EQ(c.a, 0.5f);
  EXPECT_FLOAT_EQ(p->SizeAt(half), 1.5f);
}

}  // namespace
}  // namespace engine
