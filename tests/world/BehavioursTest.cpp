// The small behaviours: the rider's lean-back layer, the spinning sign, the rag doll's delay and
// the interface scale for wide screens.

#include <cmath>

#include "game/world/PlayerAnimation.h"
#include "game/world/RagDoll.h"
#include "game/world/RotateAlongZ.h"
#include "game/world/TallScreenUIScaler.h"
#include "tests/world/WorldFixture.h"

namespace world_test {
namespace {

// Puts small components on bare objects, mostly one at a time, and reads the outcome from the
// engine or, through Field, from the component's own named fields. Frames steps the world, with 60
// frames to a second of game time. The rag doll tests replace the fixture's engine with one made
// from Seeded, because the seed is part of the configuration an engine is built with; objects made
// on the earlier engine are gone after that.
class BehavioursTest : public WorldTest {
 protected:
  static engine::EngineConfig Seeded(uint32_t seed) {
    engine::EngineConfig config;
    config.seed = seed;
    return config;
  }
};

TEST_F(BehavioursTest, ReversingTheBikeOnceLeavesTheRiderLeaningBackForGood) {
  GameObject* bike = Obj("Motorbike1");
  bike->AddComponent<engine::Rigidbody>()->SetMass(200);
  bike->AddComponent<engine::BoxCollider>()->SetSize({0.8f, 1.4f, 2});
  auto* control = bike->AddComponent<bikekit::BikeController>();
  GameObject* rider = Obj("PlayerModel", &bike->transform());
  auto* animator = rider->AddComponent<engine::Animator>();
  animator->SetController(TestController());
  auto* lean = rider->AddComponent<game::PlayerAnimation>();
  lean->SetBikeControl(control);
  const int back = animator->GetLayerIndex("Back");
  // Stops here if the controller has no "Back" layer, before the index is used to read weights.
  ASSERT_GE(back, 0);

  control->HoldInput(1, 0);
  Frames(60);
  EXPECT_EQ(animator->GetLayerWeight(back), 0) << "riding forward";
  // The field must hold the rider's own transform; std::get throws if it holds another kind of
  // value.
  EXPECT_EQ(std::get<engine::Object*>(Field(*lean, "PlayerAnimation", "currentPosition")),
            &rider->transform());
  // Half a second of reverse is enough to bring the layer to its full weight of 1.
  control->HoldInput(-1, 0);
  Frames(30);
  EXPECT_LT(control->acceleration(), 0);
  EXPECT_EQ(animator->GetLayerWeight(back), 1);
  // Two seconds forward again, with the acceleration positive once more, do not bring the weight
  // back to 0: the lean works one way only.
  control->HoldInput(1, 0);
  Frames(120);
  EXPECT_GT(control->acceleration(), 0);
  EXPECT_EQ(animator->GetLayerWeight(back), 1) << "nothing lowers the weight again";
}

// The rider has no bike above it and gets no SetBikeControl call. Five frames must pass with layer
// 1 still at weight 0 and no problem logged.
TEST_F(BehavioursTest, ARiderWithoutABikeOrWithoutTheLayerIsLeftAlone) {
  GameObject* rider = Obj("PlayerModel");
  rider->AddComponent<engine::Animator>()->SetController(TestController());
  rider->AddComponent<game::PlayerAnimation>();
  Frames(5);
  EXPECT_EQ(rider->GetComponent<engine::Animator>()->GetLayerWeight(1), 0);
  EXPECT_TRUE(log.Problems().empty());
}

TEST_F(BehavioursTest, TheSpinTurnsAboutTheObjectsOwnZAxisAtItsSpeed) {
  GameObject* sign = Obj("Sign");
  const engine::Quaternion start = engine::Quaternion::Euler(30, 90, 0);
  sign->transform().SetRotation(start);
  auto* spin = sign->AddComponent<game::RotateAlongZ>();
  EXPECT_EQ(spin->speed, 1);
  // 90 degrees a second over 30 frames, half a second, makes the 45 degrees expected below.
  spin->speed = 90;
  Frames(30);
  // Multiplying on the right turns about the sign's own z axis; on the left it would turn about
  // the world's.
  const engine::Quaternion expected = start * engine::Quaternion::AngleAxis(45, Vector3::forward());
  EXPECT_LT(engine::Quaternion::Angle(sign->transform().rotation(), expected), 0.1f);
  // The own forward axis does not move.
  EXPECT_TRUE(Near(sign->transform().forward(), start * Vector3::forward(), 1e-4f));
}

TEST_F(BehavioursTest, TheRagDollDrawsItsDelayOnceAndStopsTheAnimatorRightAfterIt) {
  for (uint32_t seed : {1u, 7u, 42u, 1234u}) {
    SCOPED_TRACE(seed);
    // The old engine is destroyed before the new one is constructed. Assignment alone would build
    // the second while the first still lives.
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>(Seeded(seed));
    GameObject* body = Obj("Body");
    auto* animator = body->AddComponent<engine::Animator>();
    auto* doll = body->AddComponent<game::RagDoll>();
    Frames(1);
    // Read after one frame, by which time the doll has drawn its delay; "time" holds the delay and
    // "counter" the seconds passed.
    const double delay = Number(Field(*doll, "RagDoll", "time"));
    ASSERT_GE(delay, 1);
    ASSERT_LE(delay, 4);
    // Runs for as long as one more frame would not pass the delay. With a delay of 2.01 s it ends
    // near 2.0, as the next frame would reach about 2.017. The animator is then still on, and the
    // single frame after the loop must switch it off.
    while (Number(Field(*doll, "RagDoll", "counter")) + kFrame <= delay) {
      ASSERT_TRUE(animator->enabled()) << "at " << Number(Field(*doll, "RagDoll", "counter"));
      Frames(1);
    }
    EXPECT_TRUE(animator->enabled());
    Frames(1);
    EXPECT_FALSE(animator->enabled()) << "the first frame after " << delay << " s";
    EXPECT_EQ(Number(Field(*doll, "RagDoll", "time")), delay) << "drawn once";
    // Something switching it back on is overruled in the next frame.
    animator->SetEnabled(true);
    Frames(1);
    EXPECT_FALSE(animator->enabled());
  }
}

TEST_F(BehavioursTest, TheRagDollDelayRepeatsWithTheSeed) {
  // Builds a new engine for each draw, so every one starts from the beginning of its seed's
  // sequence.
  auto draw = [this](uint32_t seed) {
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>(Seeded(seed));
    auto* doll = Obj("Body")->AddComponent<game::RagDoll>();
    Frames(1);
    return Number(Field(*doll, "RagDoll", "time"));
  };
  const double first = draw(99);
  EXPECT_EQ(draw(99), first);
  // A different seed must give another delay, or a constant would pass the check above.
  EXPECT_NE(draw(100), first);
}

// target true expects a match value of 0.8, false one of 0.
struct ScreenCase {
  int width, height;
  bool target;
};

TEST_F(BehavioursTest, WideScreensAndNarrowOnesMatchTheHeightOthersTheWidth) {
  // Some cases sit right at a border. 2200 x 1600 (1.375) is a target and 2199 x 1600 is not. 1600
  // x 1200 is one and 1601 x 1200 is not, though both are about 1.33, so the ratio alone does not
  // decide.
  const ScreenCase cases[] = {
      {2400, 1080, true},  {1600, 1200, true}, {2048, 1536, false}, {2340, 1080, true},
      {2160, 1620, false}, {1920, 1080, true}, {2200, 1600, true},  {2199, 1600, false},
      {1601, 1200, false}, {1280, 720, true},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    engine::Screen::SetResolution(c.width, c.height);
    GameObject* canvas = Obj("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
    // Neither of the two expected results, so the check cannot pass on a value nobody changed.
    scaler->SetMatchWidthOrHeight(0.5f);
    // No frame is stepped after this, so the scaler has to be found and set while the component is
    // being added. That is why the resolution is set first.
    auto* tall = canvas->AddComponent<game::TallScreenUIScaler>();
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight(), c.target ? 0.8f : 0.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(Number(Field(*tall, "TallScreenUIScaler", "TargetScale"))),
                    0.8f);
    EXPECT_EQ(std::get<engine::Object*>(Field(*tall, "TallScreenUIScaler", "canvasScaler")),
              scaler);
  }
}

// The log must name both the object and the component it lacks, and must do so on adding, before
// any frame.
TEST_F(BehavioursTest, AScalerMissingFromTheCanvasIsNamed) {
  GameObject* canvas = Obj("HudCanvas");
  canvas->AddComponent<game::TallScreenUIScaler>();
  EXPECT_TRUE(log.Contains("HudCanvas")) << "no warning names the canvas";
  EXPECT_TRUE(log.Contains("CanvasScaler"));
}

}  // namespace
}  // namespace world_test
