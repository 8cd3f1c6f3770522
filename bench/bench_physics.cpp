// What a fixed physics step costs with a town's worth of traffic: 200 dynamic bodies steered
// about an arena with walls, and 50 checkpoint triggers they keep driving through.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "platform/engine/physics/Collider.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/physics/Physics.h"
#include "platform/engine/physics/Rigidbody.h"

namespace {

using namespace engine;

// Sits beside each checkpoint's trigger box and adds one to a tally outside itself whenever a
// collider enters. Every checkpoint shares the same tally, so the total is for the whole town.
class CountEntries : public Behaviour {
  KC_TYPE(CountEntries)
  void OnTriggerEnter(Collider&) override { ++*count; }
  // Borrowed, not owned, and followed without a null check, so it has to be set before the first
  // step that can report an entry.
  long* count = nullptr;
};

// Checkpoints hold the address of this object's entries member, so a Town has to stay where it was
// built for as long as its engine steps.
struct Town {
  static constexpr float kHalf = 60;

  // Props, checkpoints and vans draw from one generator with a fixed seed, so equal arguments
  // repeat the same layout. Changing one count also shifts the positions of whatever is placed
  // after it.
  Town(int bodies, int triggers, int staticProps) {
    Log::SetStderrLevel(LogLevel::Error);
    std::mt19937 rng(7);
    // Keeps centres between -57 and 57, three units in from the wall centres at 60.
    std::uniform_real_distribution<float> pos(-kHalf + 3, kHalf - 3);
    auto wall = [&](Vector3 at, Vector3 size) {
      GameObject* w = engine.CreateGameObject("Wall");
      w->transform().SetPosition(at);
      w->AddComponent<BoxCollider>()->SetSize(size);
    };
    wall({-kHalf, 0, 0}, {1, 2, 2 * kHalf});
    wall({kHalf, 0, 0}, {1, 2, 2 * kHalf});
    wall({0, 0, -kHalf}, {2 * kHalf, 2, 1});
    wall({0, 0, kHalf}, {2 * kHalf, 2, 1});
    for (int i = 0; i < staticProps; ++i) wall({pos(rng), 0, pos(rng)}, {1, 2, 1});
    for (int i = 0; i < triggers; ++i) {
      GameObject* t = engine.CreateGameObject("Checkpoint");
      t->transform().SetPosition({pos(rng), 0, pos(rng)});
      auto* box = t->AddComponent<BoxCollider>();
      box->SetSize({4, 2, 4});
      box->SetIsTrigger(true);
      t->AddComponent<CountEntries>()->count = &entries;
    }
    for (int i = 0; i < bodies; ++i) {
      GameObject* v = engine.CreateGameObject("Van");
      v->tag = "Player";
      v->transform().SetPosition({pos(rng), 0, pos(rng)});
      // Odd vans get boxes and even ones circles, so 200 bodies split into 100 of each shape.
      if (i % 2) {
        v->AddComponent<BoxCollider>()->SetSize({1, 1, 2});
      } else {
        v->AddComponent<CircleCollider>()->SetRadius(0.5f);
      }
      auto* rb = v->AddComponent<Rigidbody>();
      rb->SetMass(2);
      rb->SetDrag(0.5f);
      // Tilting about X and Z is locked, which leaves a van free to turn only about the vertical
      // axis.
      rb->SetConstraints(RigidbodyConstraints::FreezeRotationX |
                         RigidbodyConstraints::FreezeRotationZ);
      vans.push_back(rb);
      // In radians, and pushed together with the body so that both vectors share an index, as
      // Steer relies on.
      heading.push_back(std::uniform_real_distribution<float>(0, 2 * kPi)(rng));
    }
    world = &engine.System<PhysicsWorld>();
  }

  // Each van drives along a heading that wanders, as traffic does.
  void Steer() {
    ++tick;
    for (size_t i = 0; i < vans.size(); ++i) {
      // The base heading is never changed; the sine swings around it by at most 0.5 radians, one
      // full swing taking about 628 ticks. The 37 * i term puts neighbouring vans 0.37 radians
      // apart in phase so they don't all turn together.
      float h = heading[i] + 0.5f * std::sin(0.01f * static_cast<float>(tick + 37 * i));
      vans[i]->AddForce({30 * std::sin(h), 0, 30 * std::cos(h)});
    }
  }

  Engine engine;
  PhysicsWorld* world = nullptr;
  std::vector<Rigidbody*> vans;
  std::vector<float> heading;
  long entries = 0;
  long tick = 0;
};

void Report(benchmark::State& state, const Town& town) {
  state.counters["bodies"] = static_cast<double>(town.world->rigidbodyCount());
  state.counters["fixtures"] = static_cast<double>(town.world->fixtureCount());
  // Averages entries over the steered steps; the floor of 1 avoids dividing by zero when Steer has
  // not run.
  state.counters["entries/step"] = benchmark::Counter(
      static_cast<double>(town.entries) / static_cast<double>(std::max<long>(1, town.tick)));
}

// The world's fixed step alone: pose sync, Box2D, write-back, trigger calls.
void BM_PhysicsStep(benchmark::State& state) {
  Town town(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 0);
  for (int i = 0; i < 120; ++i) {  // get the traffic moving
    town.Steer();
    town.world->Simulate(1.0 / 60);
  }
  // Both are cleared together so that the average leaves out the warm-up steps.
  town.entries = 0;
  town.tick = 0;
  for (auto _ : state) {
    town.Steer();
    town.world->Simulate(1.0 / 60);
  }
  Report(state, town);
}
BENCHMARK(BM_PhysicsStep)->Args({200, 50})->Args({50, 50})->Unit(benchmark::kMicrosecond);

// A whole engine frame around that step.
void BM_EngineFrameWithPhysics(benchmark::State& state) {
  Town town(200, 50, 0);
  for (auto _ : state) {
    town.Steer();
    town.engine.Step(1.0 / 60);
  }
  Report(state, town);
}
BENCHMARK(BM_EngineFrameWithPhysics)->Unit(benchmark::kMicrosecond);

// Level geometry that never moves: what each idle static collider adds to a step.
void BM_StepWithIdleStaticGeometry(benchmark::State& state) {
  // With no vans there is nothing to steer, and an argument of 0 leaves just the four walls as the
  // baseline.
  Town town(0, 0, static_cast<int>(state.range(0)));
  for (auto _ : state) town.world->Simulate(1.0 / 60);
  state.counters["fixtures"] = static_cast<double>(town.world->fixtureCount());
}
BENCHMARK(BM_StepWithIdleStaticGeometry)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
