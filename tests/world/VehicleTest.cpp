// The player's vehicles: which one is used, its driving states, getting on and off, the rider
// and the food on a motorbike, the level's vehicle requirement, and a drive down the road.

#include <cmath>

#include "game/progress/GameConstants.h"
#include "tests/world/WorldFixture.h"

namespace world_test {
namespace {

using game::GameConstants;

// Mixed stands for parts that disagree, for example a body that is free while its arrow is off. No
// test expects it, so a half-finished change of state fails under its own name.
enum class Driving { Hidden, Parked, Driven, Mixed };

// Used only in failure messages. The return after the switch answers for a value outside the four
// enumerators.
const char* Name(Driving d) {
  switch (d) {
    case Driving::Hidden:
      return "hidden";
    case Driving::Parked:
      return "parked";
    case Driving::Driven:
      return "driven";
    case Driving::Mixed:
      return "mixed";
  }
  return "?";
}

// The tests move a vehicle through the controller's LoadVehicle, SetVehicle and
// CurrentVehicleStatus, but read the result from the vehicle's own components. A step that changes
// some parts and forgets another is therefore noticed.
class VehicleTest : public WorldTest {
 protected:
  // Selects a vehicle and starts the scene.
  void Start(int selected) {
    // The choice is stored before the first frame, because that is when the scene's components
    // start.
    engine::Prefs::SetInt(GameConstants::SELECTED_VEHICLE, selected);
    Build();
    Frames(1);
  }

  // Which of the three driving states every part of the vehicle agrees on.
  Driving StateOf(GameObject* v) {
    const int mask = v->GetComponent<engine::Rigidbody>()->constraints();
    const bool arrow = v->GetComponent<game::PointerFollow>()->enabled();
    bool control = false, sound = false;
    if (auto* bike = v->GetComponent<bikekit::BikeController>()) {
      control = bike->enabled();
      sound = bike->engineSoundOn();
    } else {
      // A van has no sound flag to read here, so its sound simply repeats its control flag. Only
      // for a bike is the sound a check of its own.
      control = v->GetComponent<carkit::CarController>()->enabled();
      sound = control;
    }
    // Only these two exact masks count. With any other mask both flags are false, none of the
    // three states matches and the answer is Mixed.
    const bool free = mask == 0, frozen = mask == 126;
    // Hidden and Parked differ in nothing but the active flag: both need a frozen body with
    // control, sound and arrow off.
    if (!v->activeSelf() && frozen && !control && !sound && !arrow) return Driving::Hidden;
    if (v->activeSelf() && frozen && !control && !sound && !arrow) return Driving::Parked;
    if (v->activeSelf() && free && control && sound && arrow) return Driving::Driven;
    return Driving::Mixed;
  }

  // The vehicles that were not selected must be Hidden at every step, whatever state the selected
  // one is in.
  void ExpectStates(Driving current, int selected, const char* when) {
    for (int i = 0; i < 4; ++i) {
      const Driving want = i == selected ? current : Driving::Hidden;
      EXPECT_EQ(StateOf(Vehicle(i)), want) << Vehicle(i)->name << " " << when << ": "
                                           << Name(StateOf(Vehicle(i))) << ", want " << Name(want);
    }
  }
};

// Levels count from zero, so 4 is the fifth and still free, and 5 is the sixth and needs a van.
// Owning either van is enough, even with a bike selected (5, 0, 1, 0). Selecting a van without
// owning one is not (7, 0, 0, 3).
TEST_F(VehicleTest, TheOwnedVansDecideLevelsFromTheSixthOn) {
  struct Case {
    int level;
    int van1, van2, selected;
    bool available;
  };
  const Case cases[] = {
      {0, 0, 0, 0, true},   {4, 0, 0, 0, true},  {5, 0, 0, 0, false},
      {19, 0, 0, 1, false}, {5, 0, 1, 0, true},  {19, 0, 1, 0, true},
      {5, 1, 0, 0, true},   {12, 1, 1, 1, true}, {7, 0, 0, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << ", vans " << c.van1 << c.van2
                                      << ", selected " << c.selected);
    // The fixture's pointers still refer to the previous case's scene until Start builds a new
    // one. Both purchase keys and the selection are written in each case, so no value is left over
    // from the case before.
    engine_ = std::make_unique<engine::Engine>();
    engine::Prefs::Install(nullptr);
    engine::Prefs::SetInt(GameConstants::VAN1_PURCHASED, c.van1);
    engine::Prefs::SetInt(GameConstants::VAN2_PURCHASED, c.van2);
    Start(c.selected);
    // Build made a single level, so numbers such as 5 or 19 have no record here. The answer has to
    // come from the number and the purchases alone.
    levels->CurrentLevel(c.level);
    EXPECT_EQ(vehicles->IsVehicleAvailable(), c.available);
  }
}

// The last two cases show that the name decides and not the index: an unknown name gives the
// PLAYER controls, and so does "motorbike1", which differs from the scene's name only in its first
// letter's case.
TEST_F(VehicleTest, TheControlModeComesFromTheVehiclesName) {
  struct Case {
    int selected;
    const char* rename;  // null keeps the scene's name
    Controls controls;
  };
  const Case cases[] = {
      {0, nullptr, Controls::BIKE},   {1, nullptr, Controls::BIKE},
      {2, nullptr, Controls::VAN},    {3, nullptr, Controls::VAN},
      {2, "Truck", Controls::PLAYER}, {0, "motorbike1", Controls::PLAYER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "vehicle " << c.selected << " " << (c.rename ? c.rename : ""));
    engine_ = std::make_unique<engine::Engine>();
    engine::Prefs::SetInt(GameConstants::SELECTED_VEHICLE, c.selected);
    Build();
    // The rename comes after Build and before the first frame, so the components start with the
    // new name already in place.
    if (c.rename) Vehicle(c.selected)->name = c.rename;
    Frames(1);
    EXPECT_EQ(vehicles->currentVehicle.get(), Vehicle(c.selected));
    EXPECT_EQ(vehicles->GetVehicleControls(), c.controls);
  }
}

// The values lie just below the range, just above it and far above it. The fallback must hold for
// the whole use, so the test goes on to load and mount vehicle 0 instead of stopping at the index.
TEST_F(VehicleTest, AStoredChoiceOutsideTheFourUsesTheFreeMotorbikeAndIsKept) {
  for (int stored : {-1, 4, 99}) {
    SCOPED_TRACE(stored);
    engine_ = std::make_unique<engine::Engine>();
    LogLines lines;
    Start(stored);
    EXPECT_EQ(vehicles->selectedVehicle, 0);
    EXPECT_EQ(vehicles->currentVehicle.get(), Vehicle(0));
    EXPECT_EQ(engine::Prefs::GetInt(GameConstants::SELECTED_VEHICLE, 0), stored)
        << "the stored choice is not written back";
    EXPECT_TRUE(lines.Contains(GameConstants::SELECTED_VEHICLE));
    vehicles->LoadVehicle();
    EXPECT_TRUE(Vehicle(0)->activeSelf());
    vehicles->SetVehicle(true);
    EXPECT_EQ(cook->transform().parent(), &Vehicle(0)->transform());
  }
}

// One bike and one van are enough to take both branches of StateOf. The steps share one scene, so
// each starts from the state the one before it left.
TEST_F(VehicleTest, EveryStepMovesTheCurrentVehicleBetweenHiddenParkedAndDriven) {
  for (int selected : {0, 3}) {
    SCOPED_TRACE(selected);
    engine_ = std::make_unique<engine::Engine>();
    Start(selected);
    ExpectStates(Driving::Hidden, selected, "at start");
    vehicles->LoadVehicle();
    ExpectStates(Driving::Parked, selected, "after the level load");
    // Loading again must not toggle anything: a parked vehicle stays parked.
    vehicles->LoadVehicle();
    ExpectStates(Driving::Parked, selected, "after a second level load");
    AtCheckPoint(2);
    vehicles->SetVehicle(true);
    ExpectStates(Driving::Driven, selected, "mounted");
    vehicles->CurrentVehicleStatus(false);
    ExpectStates(Driving::Parked, selected, "when the level is lost");
    vehicles->CurrentVehicleStatus(true);
    ExpectStates(Driving::Driven, selected, "revived");
    AtCheckPoint(4);
    vehicles->SetVehicle(false);
    ExpectStates(Driving::Parked, selected, "dismounted");
    vehicles->LoadVehicle();
    ExpectStates(Driving::Parked, selected, "at the next level");
  }
}

// The steps run in order on one scene. Getting off at checkpoint 4, ITEM_DELIVERED, leaves the
// crate showing, and the next load has to hide it. Getting off at 3, DELIVER_ITEM, hides it at
// once. The rider shows only while mounted.
TEST_F(VehicleTest, TheRiderAndTheBikesFoodFollowTheDelivery) {
  struct Step {
    const char* what;
    int checkPoint;
    enum { Load, Mount, Dismount } action;
    bool rider, food;
  };
  const Step steps[] = {
      {"level load", 0, Step::Load, false, false},
      {"mounting", 2, Step::Mount, true, true},
      {"getting off after the hand-over point", 4, Step::Dismount, false, true},
      {"next level load", 0, Step::Load, false, false},
      {"mounting again", 2, Step::Mount, true, true},
      {"getting off before the delivery", 3, Step::Dismount, false, false},
  };
  for (int selected : {0, 1}) {
    engine_ = std::make_unique<engine::Engine>();
    Start(selected);
    GameObject* bike = Vehicle(selected);
    for (const Step& s : steps) {
      SCOPED_TRACE(::testing::Message() << bike->name << ", " << s.what);
      AtCheckPoint(s.checkPoint);
      if (s.action == Step::Load) vehicles->LoadVehicle();
      if (s.action == Step::Mount) vehicles->SetVehicle(true);
      if (s.action == Step::Dismount) vehicles->SetVehicle(false);
      // Both checks read the object's own flag, so they do not depend on whether the bike above it
      // is active.
      EXPECT_EQ(Rider(bike)->activeSelf(), s.rider);
      EXPECT_EQ(Crate(bike)->activeSelf(), s.food);
    }
  }
}

TEST_F(VehicleTest, AVanLeavesTheBikesRidersAndFoodAlone) {
  Start(2);
  for (int i : {0, 1}) {
    // Build leaves riders and crates inactive. They are switched on first, as otherwise a van that
    // wrongly hid them would go unnoticed.
    Rider(Vehicle(i))->SetActive(true);
    Crate(Vehicle(i))->SetActive(true);
  }
  vehicles->LoadVehicle();
  AtCheckPoint(2);
  vehicles->SetVehicle(true);
  // Getting off at checkpoint 3 is the step that hides a bike's own crate, so it is the one most
  // likely to touch the wrong vehicle.
  AtCheckPoint(3);
  vehicles->SetVehicle(false);
  for (int i : {0, 1}) {
    EXPECT_TRUE(Rider(Vehicle(i))->activeSelf());
    EXPECT_TRUE(Crate(Vehicle(i))->activeSelf());
  }
}

// The cook's place and turn are taken relative to the vehicle before mounting and compared with
// the vehicle's final pose after the drive.
TEST_F(VehicleTest, GettingOffLeavesTheCookWhereTheVehicleWentAtTheOffsetItGotOnWith) {
  for (int selected : {0, 2}) {
    SCOPED_TRACE(selected);
    engine_ = std::make_unique<engine::Engine>();
    Start(selected);
    vehicles->LoadVehicle();
    GameObject* v = Vehicle(selected);
    cook->transform().SetPosition(v->transform().position() + Vector3{2.5f, 0, 0.5f});
    cook->transform().SetEulerAngles({0, 30, 0});
    const Vector3 offset = v->transform().InverseTransformPoint(cook->transform().position());
    // The cook's turn as seen from the vehicle. If the vehicle faces 0 and the cook 30 degrees,
    // this is 30; should the vehicle end at 90, the cook must face 120.
    const engine::Quaternion turn =
        v->transform().rotation().Inverse() * cook->transform().rotation();
    const Vector3 boarded = cook->transform().position();
    AtCheckPoint(2);
    vehicles->SetVehicle(true);
    EXPECT_EQ(cook->transform().parent(), &v->transform());
    EXPECT_FALSE(cook->activeSelf());
    EXPECT_TRUE(Near(cook->transform().position(), boarded, 1e-4f)) << "the world pose is kept";

    if (auto* bike = v->GetComponent<bikekit::BikeController>())
      bike->HoldInput(1, 0.4f);
    else
      v->GetComponent<carkit::CarController>()->HoldInput(1, 0.4f);
    // Three seconds of driving at the fixture's frame time.
    Frames(180);
    // The level is lost on the way: the vehicle stops where it is, the cook still on it.
    vehicles->CurrentVehicleStatus(false);
    const Vector3 stopped = v->transform().position();
    // The pedal is still held during this half second, so only the lost level keeps the vehicle in
    // place. It also drives on after the revival without a new HoldInput.
    Frames(30);
    EXPECT_TRUE(Near(v->transform().position(), stopped, 1e-3f));
    EXPECT_EQ(cook->transform().parent(), &v->transform());
    EXPECT_FALSE(cook->activeSelf());
    vehicles->CurrentVehicleStatus(true);
    Frames(60);
    ASSERT_GT(Vector3::Distance(v->transform().position(), stopped), 2) << "revived, it drives on";

    AtCheckPoint(4);
    vehicles->SetVehicle(false);
    EXPECT_EQ(cook->transform().parent(), nullptr);
    EXPECT_TRUE(cook->activeSelf());
    // Well away from the boarding spot, so a cook who was simply left there cannot pass.
    EXPECT_GT(Vector3::Distance(cook->transform().position(), boarded), 10);
    EXPECT_TRUE(Near(cook->transform().position(), v->transform().TransformPoint(offset), 1e-3f));
    EXPECT_LT(
        engine::Quaternion::Angle(cook->transform().rotation(), v->transform().rotation() * turn),
        0.1f);
  }
}

// The van starts at the origin facing +z, turns right until it faces +x and then drives straight
// at the wall.
TEST_F(VehicleTest, HeldPedalAndWheelTakeTheVanDownTheRoadAndAWallStopsIt) {
  Start(2);
  vehicles->LoadVehicle();
  GameObject* van = Vehicle(2);
  van->transform().SetPosition({0, 0, 0});
  van->transform().SetEulerAngles({0, 0, 0});
  // A road along +x with a wall across it 60 m on.
  GameObject* wall = Obj("Wall");
  wall->transform().SetPosition({60, 0, 8});
  // Centred at x 60 and 1 m thick, the wall has its near face at 59.5. It is 40 m long around z 8,
  // from -12 to 28, which leaves room for wherever the turn brings the van out.
  wall->AddComponent<engine::BoxCollider>()->SetSize({1, 3, 40});
  AtCheckPoint(2);
  vehicles->SetVehicle(true);
  auto* car = van->GetComponent<carkit::CarController>();

  // Into the road: throttle and right steering until the van faces down it.
  car->HoldInput(1, 1);
  int frames = 0;
  // Stops 5 degrees short of facing +x. The limit of 600 frames, ten seconds, ends the loop if the
  // van never turns.
  while (van->transform().eulerAngles().y < 85 && frames < 600) {
    Frames(1);
    ++frames;
  }
  ASSERT_LT(frames, 600) << "the wheel never turned the van onto the road";
  car->HoldInput(1, 0);
  bool reached = false;
  float furthest = -1e9f;
  // Twelve seconds with the wheel straight and the throttle held, long enough to reach the wall
  // and keep pushing. The furthest x is kept for each frame, so passing through and coming back
  // would show too.
  for (int i = 0; i < 60 * 12; ++i) {
    Frames(1);
    const Vector3 p = van->transform().position();
    reached = reached || p.x > 35;
    furthest = std::max(furthest, p.x);
  }
  EXPECT_TRUE(reached) << "the van never got 35 m down the road";
  // The van's nose (2.3 m ahead of its centre) stays at the wall's face (59.5 m).
  EXPECT_LT(furthest, 59.5f - 2.0f) << "the van went into or through the wall";
  // Together with the limit above, this puts the van between 50 and 57.5 at the end: it neither
  // stopped early nor bounced far back.
  EXPECT_GT(van->transform().position().x, 50) << "it stands at the wall";
  EXPECT_LT(std::fabs(car->speed()), 1.0f) << "pressed against the wall it does not move";
}

}  // namespace
}  // namespace world_test
