/*
 * Steps an Animator frame by frame on a small made-up body and checks the arm angles, state names
 * and log lines that come out. One controller built in code serves as the common starting point:
 * the fixture gives it to an animator on a matching hierarchy, and tests that need something
 * different change a copy and set that instead. A typical test sets parameters or layer weights,
 * steps frames so the pose is worked out, then measures an arm. The later tests cover bad input,
 * where a call must leave the state alone and log a single line, the JSON round trip, and access
 * through the registry.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/engine/animation/AnimationSystem.h"
#include "platform/engine/animation/Animator.h"
#include "tests/render/RenderTestSupport.h"

namespace engine {
namespace {

using rendertest::EngineFixture;
using rendertest::Near;
using ::testing::HasSubstr;
using C = AnimatorController;

// A one-second looping clip with a single key, so it holds the same rotation at whatever time it
// is sampled. Expected angles then depend on weights and blends alone, not on the frame count.
AnimationClip Pose(std::string name, std::string path, Vector3 euler) {
  return {std::move(name), 1, true, {{std::move(path), {{0, euler}}, {}}}};
}

// A customer: idle/walk/run along "Forward", a looping wave on "wave", and two holding layers.
C CustomerController() {
  // Tests below reach into this controller by index (clips[0], clips[6], states[1],
  // transitions[0], transitions[3]), so adding or reordering entries here changes what they spoil
  // or edit.
  C c;
  c.name = "Customer";
  c.parameters = {{"wave", C::ParameterType::Bool},
                  {"Forward", C::ParameterType::Float},
                  {"Steps", C::ParameterType::Int},
                  {"Jump", C::ParameterType::Trigger}};
  // Idle moves only the right arm, while Walk and Run move only the left. At Forward 0 the left
  // arm therefore stays at its rest rotation, which is the zero that the angle tests measure from.
  c.clips = {Pose("Idle", "Body/RightArm", {0, 0, 0}),
             Pose("Walk", "Body/LeftArm", {30, 0, 0}),
             Pose("Run", "Body/LeftArm", {60, 0, 0}),
             Pose("HoldLeft", "Body/LeftArm", {-80, 0, 0}),
             Pose("HoldRight", "Body/RightArm", {-80, 0, 0}),
             Pose("Hop", "Body", {0, 0, 10})};
  // Added last, which makes it clips[6]. The arm rises to 120 degrees at half a second and is back
  // at 0 at one second, so the loop has no jump.
  AnimationClip wave{
      "Wave",
      1,
      true,
      {{"Body/RightArm", {{0, {0, 0, 0}}, {0.5f, {0, 0, 120}}, {1, {0, 0, 0}}}, {}}}};
  c.clips.push_back(wave);
  C::Layer base{"Base Layer", 1, C::Blending::Override, "Locomotion", {}, {}};
  base.states = {{"Locomotion", "", "Forward", {{"Idle", 0}, {"Walk", 0.5f}, {"Run", 1}}, 1},
                 {"Wave", "Wave", "", {}, 1},
                 {"Hop", "Hop", "", {}, 1}};
  // The last two numbers are the fade duration and the exit time, with -1 for no exit time. Hop's
  // way back has no condition, so its exit time of 1 is all that holds it in the state for one
  // pass of the clip; validation refuses it without one.
  base.transitions = {{"Locomotion", "Wave", {{"wave", C::ConditionMode::If, 0}}, 0, -1},
                      {"Wave", "Locomotion", {{"wave", C::ConditionMode::IfNot, 0}}, 0, -1},
                      {"", "Hop", {{"Jump", C::ConditionMode::If, 0}}, 0, -1},
                      {"Hop", "Locomotion", {}, 0, 1}};
  // Both holding layers start at weight 0 and add nothing until a test raises them. Each clip has
  // a track for one arm only, so raising one layer must not move the other arm.
  C::Layer left{"LeftHold", 0, C::Blending::Override, "", {{"Hold", "HoldLeft", "", {}, 1}}, {}};
  C::Layer right{"RightHold", 0, C::Blending::Override, "", {{"Hold", "HoldRight", "", {}, 1}}, {}};
  c.layers = {base, left, right};
  return c;
}

// GoogleTest builds a new fixture for each test, so parameters, weights and logged lines do not
// carry over from one to the next.
class AnimatorTest : public EngineFixture {
 protected:
  void SetUp() override {
    GameObject* root = Make("Customer");
    // Names and nesting must match the clips' track paths, which start below the animator's
    // object: "Body/LeftArm" is found from the root, not from the scene.
    body = Make("Body", &root->transform());
    leftArm = Make("LeftArm", &body->transform());
    rightArm = Make("RightArm", &body->transform());
    animator = root->AddComponent<Animator>();
    animator->SetController(std::make_shared<const C>(CustomerController()));
  }
  // The size of the turn away from rest, without direction: the hold at -80 reads as 80 here.
  float LeftAngle() const {
    return Quaternion::Angle(Quaternion::identity(), leftArm->transform().localRotation());
  }
  // Folds the 0 to 360 range into -180 to 180, so an arm a hair below zero reads as -0.1 instead
  // of 359.9 and can be compared with 0.
  float RightZ() const {
    float z = rightArm->transform().localEulerAngles().z;
    return z > 180 ? z - 360 : z;
  }

  GameObject* body = nullptr;
  GameObject* leftArm = nullptr;
  GameObject* rightArm = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, ParametersKeepTheirValuesByType) {
  EXPECT_FALSE(animator->GetBool("wave"));
  animator->SetBool("wave", true);
  animator->SetFloat("Forward", 0.85f);
  animator->SetInteger("Steps", 7);
  EXPECT_TRUE(animator->GetBool("wave"));
  EXPECT_FLOAT_EQ(animator->GetFloat("Forward"), 0.85f);
  EXPECT_EQ(animator->GetInteger("Steps"), 7);
  EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(AnimatorTest, LayersAreFoundByName) {
  // An unknown name gives -1, a value that SetLayerWeight turns down with a warning.
  const std::pair<std::string, int> cases[] = {
      {"Base Layer", 0}, {"LeftHold", 1}, {"RightHold", 2}, {"Back", -1}};
  for (const auto& [name, index] : cases) EXPECT_EQ(animator->GetLayerIndex(name), index) << name;
  EXPECT_EQ(animator->layerCount(), 3);
  EXPECT_EQ(animator->GetLayerName(2), "RightHold");
}

TEST_F(AnimatorTest, ALayerWeightBlendsItsPoseOverTheBase) {
  const int left = animator->GetLayerIndex("LeftHold");
  // The hold is 80 degrees from rest, so weight 0.25 gives 20. Weight 3 is clamped to 1, both in
  // the pose and in what GetLayerWeight returns.
  const std::pair<float, float> cases[] = {{0, 0}, {0.25f, 20}, {0.5f, 40}, {1, 80}, {3, 80}};
  for (const auto& [weight, angle] : cases) {
    animator->SetLayerWeight(left, weight);
    Frames(1);
    EXPECT_NEAR(LeftAngle(), angle, 0.05f) << "weight " << weight;
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(left), std::min(weight, 1.0f));
  }
  EXPECT_NEAR(RightZ(), 0, 0.01f) << "the left layer leaves the right arm alone";
  animator->SetLayerWeight(animator->GetLayerIndex("RightHold"), 1);
  Frames(1);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), rightArm->transform().localRotation()), 80,
              0.05f);
}

TEST_F(AnimatorTest, ForwardBlendsIdleWalkAndRun) {
  // Between two thresholds the neighbouring clips mix in proportion. Forward 0.85 lies 0.7 of the
  // way from Walk (0.5) to Run (1), so the angle is 30 + 0.7 * 30 = 51.
  const std::pair<float, float> cases[] = {{0, 0},      {0.25f, 15}, {0.5f, 30},
                                           {0.75f, 45}, {0.85f, 51}, {1, 60}};
  for (const auto& [forward, angle] : cases) {
    animator->SetFloat("Forward", forward);
    Frames(1);
    EXPECT_NEAR(LeftAngle(), angle, 0.05f) << "Forward " << forward;
  }
  // Holding overrides the walking swing of the arm, whatever the pace.
  animator->SetLayerWeight(1, 1);
  Frames(1);
  // Read as an Euler angle because it keeps the direction: -80 shows as 280, while LeftAngle would
  // give 80 for either sign.
  EXPECT_NEAR(leftArm->transform().localEulerAngles().x, 280, 0.05f);
}

TEST_F(AnimatorTest, AnAdditiveLayerTurnsOnTopOfTheBasePose) {
  C c = CustomerController();
  c.clips.push_back(Pose("Sway", "Body/LeftArm", {0, 0, 20}));
  c.layers.push_back({"Sway", 0.5f, C::Blending::Additive, "", {{"Sway", "Sway", "", {}, 1}}, {}});
  animator->SetController(std::make_shared<const C>(c));
  animator->SetFloat("Forward", 0.5f);
  Frames(1);
  // Half the weight leaves 10 of Sway's 20 degrees. The additive turn stands on the right of the
  // base rotation, and the order matters because turns about different axes do not commute.
  Quaternion expected = Quaternion::Euler(30, 0, 0) * Quaternion::Euler(0, 0, 10);
  EXPECT_NEAR(Quaternion::Angle(leftArm->transform().localRotation(), expected), 0, 0.05f);
}

TEST_F(AnimatorTest, WaveStartsAndStopsWithItsBool) {
  animator->SetBool("wave", true);
  Frames(1);
  EXPECT_EQ(animator->GetCurrentStateName(), "Wave");
  Frames(29);  // half a second into the wave
  // With the first frame that makes 30, the top of the wave. The arm moves about 4 degrees a
  // frame, so a tolerance of 5 allows for being one frame off.
  EXPECT_NEAR(RightZ(), 120, 5);
  Frames(30);
  EXPECT_NEAR(RightZ(), 0, 5) << "the wave loops";
  animator->SetBool("wave", false);
  Frames(1);
  EXPECT_EQ(animator->GetCurrentStateName(), "Locomotion");
  EXPECT_NEAR(RightZ(), 0, 0.01f);
}

TEST_F(AnimatorTest, ATriggerIsUsedUpByItsTransitionAndExitTimeReturns) {
  animator->SetTrigger("Jump");
  Frames(1);
  EXPECT_EQ(animator->GetCurrentStateName(), "Hop");
  Frames(30);
  EXPECT_EQ(animator->GetCurrentStateName(), "Hop") << "the trigger was used up; no second hop";
  // 62 frames in all, just past the one-second clip, so the exit time has been reached. A trigger
  // still set would have sent the animator back into Hop.
  Frames(31);
  EXPECT_EQ(animator->GetCurrentStateName(), "Locomotion");
}

TEST_F(AnimatorTest, CrossFadesBlendTheOldStateOut) {
  C c = CustomerController();
  // Transition 0 is Locomotion to Wave. Wave has no track for the left arm, so as the run fades
  // out the arm goes from 60 back to rest.
  c.layers[0].transitions[0].duration = 0.5f;
  animator->SetController(std::make_shared<const C>(c));
  animator->SetFloat("Forward", 1);
  Frames(1);
  EXPECT_NEAR(LeftAngle(), 60, 0.05f);
  animator->SetBool("wave", true);
  // The fade moves the arm about 2 degrees a frame, hence the tolerance. The 20 frames that follow
  // bring the total to 35, past the 30 that the fade lasts.
  Frames(15);  // a quarter second into a half-second fade: the run pose is half gone
  EXPECT_TRUE(animator->IsInTransition());
  EXPECT_NEAR(LeftAngle(), 30, 2);
  Frames(20);
  EXPECT_FALSE(animator->IsInTransition());
  EXPECT_NEAR(LeftAngle(), 0, 0.05f);
}

TEST_F(AnimatorTest, FrozenGameAndDisabledAnimatorHoldThePose) {
  animator->SetBool("wave", true);
  // Ten frames in, the arm is still rising, so a pose that went on playing would show a different
  // angle after 20 more.
  Frames(10);
  const float z = RightZ();
  engine().SetTimeScale(0);
  Frames(20);
  EXPECT_FLOAT_EQ(RightZ(), z);
  engine().SetTimeScale(1);
  animator->SetEnabled(false);
  Frames(20);
  EXPECT_FLOAT_EQ(RightZ(), z);
  // Disabling takes the animator out of the system's count, beyond merely holding its pose.
  EXPECT_EQ(engine().System<AnimationSystem>().animatorCount(), 0u);
}

TEST_F(AnimatorTest, UnknownNamesAreReportedOnceAndHarmless) {
  animator->SetBool("dance", true);
  animator->SetBool("dance", false);
  EXPECT_FALSE(animator->GetBool("dance"));
  EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0);
  animator->SetFloat("wave", 1);  // a bool, not a float
  animator->SetFloat("Forward", NAN);
  animator->SetLayerWeight(animator->GetLayerIndex("Back"), 1);
  animator->SetLayerWeight(7, 1);
  animator->Play("Dance");
  Frames(2);
  EXPECT_FLOAT_EQ(animator->GetFloat("Forward"), 0);
  EXPECT_FALSE(animator->GetBool("wave"));
  // The match is exact in number and order: three uses of "dance" give one line, and looking up
  // "Back" gives none of its own, only the weight set on -1 does.
  auto lines = log.Warnings();
  EXPECT_THAT(lines,
              ::testing::ElementsAre(
                  HasSubstr("no parameter \"dance\""), HasSubstr("no parameter \"Speed\""),
                  HasSubstr("is a bool, not a float"), HasSubstr("not a finite number"),
                  HasSubstr("no layer -1"), HasSubstr("no layer 7"), HasSubstr("no such state")));
  for (const auto& line : lines) EXPECT_THAT(line, HasSubstr("\"Customer\""));
}

TEST_F(AnimatorTest, WithoutAControllerCallsAreHarmless) {
  GameObject* bare = Make("Bare");
  auto* a = bare->AddComponent<Animator>();
  a->SetBool("wave", true);
  a->SetLayerWeight(a->GetLayerIndex("LeftHold"), 1);
  Frames(1);
  EXPECT_EQ(a->GetLayerIndex("LeftHold"), -1);
  EXPECT_EQ(a->GetCurrentStateName(), "");
  EXPECT_THAT(log.Warnings(),
              ::testing::ElementsAre(HasSubstr("with no controller"), HasSubstr("no layer -1")));
}

TEST_F(AnimatorTest, MissingPartsAreReportedOnceAndSkipped) {
  C c = CustomerController();
  // The extra track goes on Idle, the clip that plays at Forward 0, so it comes up in each of the
  // three frames but is reported once.
  c.clips[0].tracks.push_back({"Body/Tail", {{0, {0, 90, 0}}}, {}});
  animator->SetController(std::make_shared<const C>(c));
  Frames(3);
  EXPECT_THAT(log.Warnings(),
              ::testing::ElementsAre(HasSubstr("\"Body/Tail\", which is not below it")));
}

TEST_F(AnimatorTest, ControllersThatDoNotHoldTogetherAreRefused) {
  struct Case {
    std::string label;
    // A plain function pointer is enough because the lambdas capture nothing. Each breaks one
    // thing in an otherwise valid controller, so the message can only come from that change.
    void (*spoil)(C&);
    std::string says;
  };
  const Case cases[] = {
      {"missing clip", [](C& c) { c.layers[0].states[1].clip = "Dance"; },
       "state \"Wave\": no clip named \"Dance\""},
      {"missing target", [](C& c) { c.layers[0].transitions[0].to = "Sit"; }, "no state \"Sit\""},
      {"missing parameter",
       [](C& c) { c.layers[0].transitions[0].conditions[0].parameter = "waving"; },
       "no parameter \"waving\""},
      {"If on a float",
       [](C& c) { c.layers[0].transitions[0].conditions[0].parameter = "Forward"; },
       "cannot be tested that way"},
      {"no way out", [](C& c) { c.layers[0].transitions[3].exitTime = -1; }, "taken every frame"},
      {"falling thresholds", [](C& c) { c.layers[0].states[0].blend[2].threshold = 0.2f; },
       "must rise"},
      {"keys out of order", [](C& c) { c.clips[6].tracks[0].rotation[2].time = 0.1f; }, "key 2"},
      {"no layers", [](C& c) { c.layers.clear(); }, "no layers"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.label);
    C c = CustomerController();
    k.spoil(c);
    EXPECT_THAT(c.Validate(), HasSubstr(k.says));
    GameObject* o = Make("Broken");
    auto* a = o->AddComponent<Animator>();
    // Hides the fixture's log on purpose of scope: it lives for one case, so the exact match sees
    // that case's error alone.
    rendertest::LogCapture log;
    a->SetController(std::make_shared<const C>(c));
    EXPECT_EQ(a->controller(), nullptr);
    EXPECT_THAT(log.Errors(), ::testing::ElementsAre(HasSubstr(k.says)));
  }
  // The unspoiled controller passes, which ties each refusal above to its own change.
  EXPECT_EQ(CustomerController().Validate(), "");
}

TEST_F(AnimatorTest, ControllersTravelAsJson) {
  C original = CustomerController();
  nlohmann::json j = original.ToJson();
  std::string error;
  // Going through dump and parse tests the written text, not just the object in memory.
  auto back = C::FromJson(nlohmann::json::parse(j.dump()), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->ToJson(), j);
  EXPECT_EQ(j["layers"][0]["transitions"][0]["conditions"][0]["mode"], "If");

  // Left-out fields take their defaults.
  auto small = C::FromJson(nlohmann::json::parse(R"({"name":"Rider","parameters":[],
      "clips":[{"name":"Lean","tracks":[{"path":"Spine","rotation":[{"time":0,"value":[-20,0,0]}]}]}],
      "layers":[{"name":"Base Layer","states":[{"name":"Sit","clip":"Lean"}]}]})"),
                           &error);
  ASSERT_TRUE(small) << error;
  EXPECT_TRUE(small->clips[0].loop);
  EXPECT_FLOAT_EQ(small->clips[0].length, 1);

  // The first three fail while being read. The last is well-formed but names a clip that does not
  // exist, so FromJson must also check that the controller holds together.
  const std::pair<std::string, std::string> bad[] = {
      {R"([1, 2])", "expected an object"},
      {R"({"layers":[{"name":"B","transitions":[{"to":"X","conditions":[{"mode":"Sometimes"}]}]}]})",
       "condition mode \"Sometimes\""},
      {R"({"clips":[{"name":"A","tracks":[{"rotation":[{"value":[1,2]}]}]}]})", "three numbers"},
      {R"({"layers":[{"name":"B","states":[{"name":"S","clip":"Nope"}]}]})",
       "no clip named \"Nope\""},
  };
  for (const auto& [text, says] : bad) {
    EXPECT_FALSE(C::FromJson(nlohmann::json::parse(text), &error)) << text;
    EXPECT_THAT(error, HasSubstr(says));
  }
}

TEST_F(AnimatorTest, FieldsAndOperationsReachTheRegistry) {
  const TypeInfo* info = Registry::Find("Animator");
  ASSERT_NE(info, nullptr);
  // Arguments come as text and are converted to the method's own types, here a bool, a layer index
  // and a weight.
  EXPECT_EQ(Registry::Invoke(*animator, "SetBool", {"wave", "true"}), "");
  EXPECT_EQ(Registry::Invoke(*animator, "SetLayerWeight", {"1", "0.5"}), "");
  // The state name changes only once a frame has evaluated the transitions, so the fields are read
  // after it.
  Frames(1);
  EXPECT_EQ(ValueToString(info->FindField("state")->read(*animator)), "Wave");
  EXPECT_THAT(ValueToString(info->FindField("parameters")->read(*animator)),
              HasSubstr("wave=true"));
  EXPECT_EQ(ValueToString(info->FindField("layerWeights")->read(*animator)),
            "Base Layer=1 LeftHold=0.5 RightHold=0");
}

}  // namespace
}  // namespace engine
