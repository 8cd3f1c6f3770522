// The walk planner the autopilot trusts when it says a checkpoint cannot be reached on foot: a
// wall with a doorway between the walker and the goal, the walker's own body in the world.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/CircleCollider.h"
#include "platform/engine/physics/Rigidbody.h"
#include "tests/race/Autopilot.h"

namespace race {
namespace {

using engine::Vector3;

struct DoorCase {
  const char* name;
  float doorway;      // metres between the wall's two halves
  bool goalWalledIn;  // the goal stands inside a solid block
  bool way;
};

const DoorCase kDoors[] = {
    {"ADoorwayNarrowerThanTheWalkerHasNoWay", 0.6f, false, false},
    {"AWideDoorwayIsTheWayThrough", 1.2f, false, true},
    {"AGoalInsideABlockHasNoWay", 1.2f, true, false},
};

constexpr float kRadius = 0.35f;

class Doorway : public ::testing::TestWithParam<DoorCase> {
 protected:
  engine::GameObject* Box(Vector3 at, Vector3 size) {
    engine::GameObject* go = engine_->CreateGameObject("Block");
    go->transform().SetPosition(at);
    go->AddComponent<engine::BoxCollider>()->SetSize(size);
    return go;
  }
  std::unique_ptr<engine::Engine> engine_ = std::make_unique<engine::Engine>();
};

TEST_P(Doorway, FindsTheWayThroughTheDoorwayOrNone) {
  const DoorCase& c = GetParam();
  // A wall along z = 0, longer than the planner looks around, with the doorway in its middle.
  const float half = c.doorway / 2, end = 20;
  Box({-(end + half) / 2, 0, 0}, {end - half, 3, 0.3f});
  Box({(end + half) / 2, 0, 0}, {end - half, 3, 0.3f});
  const GroundBox goal{{0, 0, 3}, 0.5f, 0.5f};
  if (c.goalWalledIn) Box({0, 0, 3}, {3, 1, 3});
  // The walker's own body stands where the way starts, as the cook's does in the scene.
  engine::GameObject* walker = engine_->CreateGameObject("Walker");
  const Vector3 start{2, 0, -3};
  walker->transform().SetPosition(start);
  walker->AddComponent<engine::Rigidbody>();
  walker->AddComponent<engine::CircleCollider>()->SetRadius(kRadius);
  engine_->Step(1.0 / 60);

  const Clearance clear(walker, kRadius);
  const std::vector<Vector3> way = PlanWalk(start, goal, clear, 0.25f, 0.05f);
  ASSERT_EQ(!way.empty(), c.way);
  if (!c.way) return;
  // Every leg is clear for the walker, it passes the wall inside the doorway, and it ends where
  // the walker overlaps the goal.
  Vector3 from = start;
  bool crossed = false;
  for (const Vector3& p : way) {
    EXPECT_TRUE(clear.Clear(from, p))
        << "(" << from.x << ", " << from.z << ") to (" << p.x << ", " << p.z << ")";
    if (from.z < 0 && p.z >= 0) {
      const float x = from.x + (p.x - from.x) * (0 - from.z) / (p.z - from.z);
      EXPECT_LT(std::fabs(x), half - kRadius + 0.01f) << "crosses the wall at x = " << x;
      crossed = true;
    }
    from = p;
  }
  EXPECT_TRUE(crossed);
  EXPECT_LT(goal.DistanceTo(way.back()), kRadius);
}

INSTANTIATE_TEST_SUITE_P(Doorways, Doorway, ::testing::ValuesIn(kDoors),
                         [](const ::testing::TestParamInfo<DoorCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace race
