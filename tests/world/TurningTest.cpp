// What turns to face something: the vehicle's checkpoint arrow and the waiting customer.

#include "game/world/PointerLook.h"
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

namespace world_test {
namespace {

// The chevron under an arrow: its face towards the camera, its tip on the arrow's side of the
// screen, up for a way straight ahead and down for a way back, never edge-on.
TEST(PointerLookTest, TheChevronFacesTheCameraAndPointsTheArrowsWay) {
  struct Case {
    const char* name;
    Vector3 heading;
    float screenX, screenY;  // the tip's direction on screen, by sign (0: either)
  };
  // A chase camera behind and a little above, looking along +z.
  const Vector3 view = Vector3{0, -0.25f, 1}.Normalized();
  const Vector3 right{1, 0, 0};
  const Vector3 screenUp = (Vector3::up() - view * Vector3::Dot(Vector3::up(), view)).Normalized();
  for (const Case& c : {Case{"ahead", {0, 0, 1}, 0, 1}, Case{"left", {-1, 0, 0}, -1, 0},
                        Case{"right", {1, 0, 0}, 1, 0}, Case{"back", {0, 0, -1}, 0, -1},
                        Case{"ahead right", {1, 0, 1}, 1, 1}}) {
    SCOPED_TRACE(c.name);
    const engine::Quaternion q = game::PointerLook::Facing(c.heading, view);
    const Vector3 tip = q * Vector3::forward(), face = q * Vector3::up();
    EXPECT_LT(Vector3::Dot(face, view), -0.6f) << "the face is turned to the camera";
    const float x = Vector3::Dot(tip, right), y = Vector3::Dot(tip, screenUp);
    if (c.screenX != 0) {
      EXPECT_GT(x * c.screenX, 0.3f);
    }
    if (c.screenY != 0) {
      EXPECT_GT(y * c.screenY, 0.3f);
    }
  }
}

}  // namespace
}  // namespace world_test
