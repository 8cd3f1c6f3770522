// What turns to face something: the vehicle's checkpoint arrow and the waiting customer.

#include "tests/world/WorldFixture.h"

namespace world_test {
namespace {

class TurningTest : public WorldTest {};

TEST_F(TurningTest, TheArrowLiesFlatAndHeadsForTheCheckpointOnlyWhileTheVehicleIsDriven) {
  engine::Prefs::SetInt("food_selected_vehicle", 2);
  Build();
  Frames(1);
  vehicles->LoadVehicle();
  GameObject* van = Vehicle(2);
  auto* follow = van->GetComponent<game::PointerFollow>();
  Transform* arrow = follow->pointer.get();
  GameObject* target = Obj("CheckPoint");
  follow->checkPoint = &target->transform();
  follow->SetPointer(true);
  EXPECT_TRUE(arrow->gameObject().activeSelf());

  struct Case {
    Vector3 offset;  // of the checkpoint from the arrow
    float yaw;
  };
  AtCheckPoint(2);
  vehicles->SetVehicle(true);
  for (Case c : {Case{{10, 0, 0}, 90}, Case{{0, 5, -10}, 180}, Case{{-3, -4, 3}, 315}}) {
    SCOPED_TRACE(c.yaw);
    target->transform().SetPosition(arrow->position() + c.offset);
    Frames(1);
    EXPECT_LT(engine::Quaternion::Angle(arrow->rotation(), engine::Quaternion::Euler(90, c.yaw, 0)),
              0.1f);
  }
  // Parked, the arrow keeps its last rotation whatever the checkpoint does.
  vehicles->CurrentVehicleStatus(false);
  const engine::Quaternion last = arrow->rotation();
  target->transform().SetPosition(arrow->position() + Vector3{10, 0, 0});
  Frames(3);
  EXPECT_LT(engine::Quaternion::Angle(arrow->rotation(), last), 0.01f);
  follow->SetPointer(false);
  EXPECT_FALSE(arrow->gameObject().activeSelf());
}

TEST_F(TurningTest, TheCustomerWavesAndWatchesThePlayerUntilCalledWithNone) {
  Build();
  Frames(1);
  GameObject* customer = models->Customer();
  ASSERT_NE(customer, nullptr);
  auto* c = customer->GetComponent<game::CustomerController>();
  auto* animator = customer->GetComponent<engine::Animator>();
  GameObject* walker = Obj("Walker");
  walker->transform().SetPosition(customer->transform().position() + Vector3{10, 0, 0});
  c->LookAtPlayer(&walker->transform());
  EXPECT_TRUE(animator->GetBool("wave"));
  Frames(1);
  EXPECT_TRUE(Near(customer->transform().forward(), {1, 0, 0}, 1e-3f));
  walker->transform().SetPosition(customer->transform().position() + Vector3{0, 0, -10});
  Frames(1);
  EXPECT_TRUE(Near(customer->transform().forward(), {0, 0, -1}, 1e-3f)) << "it turns every frame";

  c->LookAtPlayer(nullptr);
  EXPECT_FALSE(animator->GetBool("wave"));
  EXPECT_FALSE(std::get<bool>(Field(*c, "CustomerController", "lookAtPlayer")));
  walker->transform().SetPosition(customer->transform().position() + Vector3{-10, 0, 0});
  Frames(3);
  EXPECT_TRUE(Near(customer->transform().forward(), {0, 0, -1}, 1e-3f)) << "it stops turning";
}

}  // namespace
}  // namespace world_test
