/*
 * Loads prefabs from JSON files and checks two outcomes: sound text becomes a tree of game objects
 * with their components, and faulty text is refused with a message that names the place. Each test
 * writes its files with Write into a folder of its own, calls Load on the top name, and then looks
 * at the tree from Instantiate or at the error string. A prefab that refers to another by name
 * needs that file in the same folder before Load is called. SetUp registers the one texture,
 * Burger, that the mesh parts may name.
 */
#include "platform/engine/content/Prefab.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/CircleCollider.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/render/Texture.h"

namespace {

using engine::GameObject;

class PrefabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep tests that run side by side in separate
    // processes from sharing or removing each other's files.
    dir_ = std::filesystem::temp_directory_path() /
           ("kc-prefabs-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    auto tex = std::make_shared<engine::Texture>();
    tex->name = "Burger";
    engine::TextureLibrary::Register(tex);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    // The library is reached through static calls and not through the fixture, so a texture left
    // registered would still be there for the next test in this process.
    engine::TextureLibrary::Clear();
  }
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before a Load that follows reads it.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / (name + ".json")) << text; }
  std::shared_ptr<const engine::Prefab> Load(const std::string& name, std::string* err) {
    return engine::Prefab::Load(name, err, dir_);
  }

  engine::Engine engine_;
  std::filesystem::path dir_;
};

TEST_F(PrefabTest, PartsBecomeAnOrderedTreeWithTheirComponents) {
  Write("wheel", R"({"name":"Wheel","mesh":{"primitive":"cylinder","color":"#202020"},
                     "rotation":[0,0,90],"scale":[0.6,0.2,0.6]})");
  Write("van", R"({"name":"Van1","tag":"Vehicle","rigidbody":{"mass":800,"constraints":112},
     "collider":{"shape":"box","size":[2,2,4]},
     "children":[
       {"name":"Body","mesh":{"primitive":"box","color":"#F2A03D","texture":"Burger"}},
       {"prefab":"wheel","name":"WheelFront","position":[1,0,1.5]},
       {"name":"EntryPoint","position":[-2,0,0],"active":false},
       {"name":"Trigger","collider":{"shape":"circle","radius":1.5,"trigger":true}}]})");
  std::string err;
  auto prefab = Load("van", &err);
  ASSERT_TRUE(prefab) << err;
  GameObject* van = prefab->Instantiate();
  ASSERT_NE(van, nullptr);
  EXPECT_EQ(van->name, "Van1");
  EXPECT_EQ(van->tag, "Vehicle");
  // Asserted rather than expected, because the GetChild calls below use the fixed indexes 0 to 3.
  ASSERT_EQ(van->transform().childCount(), 4);
  const char* names[] = {"Body", "WheelFront", "EntryPoint", "Trigger"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(van->transform().GetChild(i)->gameObject().name, names[i]);

  auto* body = van->GetComponent<engine::Rigidbody>();
  ASSERT_NE(body, nullptr);
  EXPECT_FLOAT_EQ(body->mass(), 800);
  EXPECT_EQ(body->constraints(), 112);
  EXPECT_EQ(van->GetComponent<engine::BoxCollider>()->size(), (engine::Vector3{2, 2, 4}));

  auto* paint = van->transform().GetChild(0)->gameObject().GetComponent<engine::MeshRenderer>();
  ASSERT_NE(paint, nullptr);
  EXPECT_EQ(paint->sharedMaterial()->mainTexture->name, "Burger");
  EXPECT_EQ(paint->sharedMaterial()->color, engine::Color::Hex(0xF2A03D));

  // The nested prefab brings its mesh and its rotation; the reference overrides name and place.
  GameObject& wheel = van->transform().GetChild(1)->gameObject();
  EXPECT_NE(wheel.GetComponent<engine::MeshRenderer>(), nullptr);
  EXPECT_EQ(wheel.transform().localPosition(), (engine::Vector3{1, 0, 1.5f}));
  EXPECT_NEAR(wheel.transform().localEulerAngles().z, 90, 1e-3);

  // An inactive part is still created and keeps its place in the order, here index 2.
  EXPECT_FALSE(van->transform().GetChild(2)->gameObject().activeSelf());
  auto* trigger = van->transform().GetChild(3)->gameObject().GetComponent<engine::CircleCollider>();
  ASSERT_NE(trigger, nullptr);
  EXPECT_TRUE(trigger->isTrigger());
  EXPECT_FLOAT_EQ(trigger->radius(), 1.5f);
}

TEST_F(PrefabTest, BadPrefabsAreRefusedWithEveryProblemNamed) {
  struct Case {
    const char* text;
    const char* message;
  };
  // The text is written as bad.json, so the part that refers to "bad" refers to itself, while no
  // missing.json is ever written. In the last case the text is 12 characters long, so the parser
  // runs out of input at column 13.
  const Case cases[] = {
      {R"({"mesh":{"primitive":"teapot"}})", "bad.json: /mesh/primitive: expected one of \"box\""},
      {R"({"mesh":{"texture":"Pizza"}})", "/mesh/texture: no texture named \"Pizza\" is registered"},
      {R"({"collider":{"size":[0,1,1]}})", "/collider/size: every side must be above 0"},
      {R"({"rigidbody":{"constraints":500}})", "/rigidbody/constraints: 500 is outside 0 to 126"},
      {R"({"children":[{"position":"here"}]})", "/children/0/position: expected three numbers"},
      {R"({"children":[3]})", "/children/0: expected a part"},
      {R"({"prefab":"missing"})", "missing.json: cannot be read"},
      {R"({"prefab":"bad"})", "\"bad\" holds itself"},
      {R"({"name":"A",)", "bad.json: line 1, column 13: not valid JSON"},
  };
  for (const Case& c : cases) {
    Write("bad", c.text);
    std::string err;
    EXPECT_FALSE(Load("bad", &err)) << c.text;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.text << "\n gave: " << err;
  }
}

// The count starts at -1 so that an Awake that never ran can be told from one that saw an empty
// tree.
struct Probe : engine::Behaviour {
  KC_TYPE(Probe)
  int childrenAtAwake = -1;
  // Counts from the root because the probe sits on Oven, which has no children of its own; the
  // root, Kitchen, has 2.
  void Awake() override { childrenAtAwake = transform().root()->childCount(); }
};

TEST_F(PrefabTest, AwakeSeesTheWholeTree) {
  Write("kitchen", R"({"name":"Kitchen","children":[{"name":"Oven"},{"name":"Fridge"}]})");
  std::string err;
  auto prefab = Load("kitchen", &err);
  ASSERT_TRUE(prefab) << err;
  Probe* probe = nullptr;
  {
    // The tree and the probe are both made inside the scope and the count is read after it closes,
    // so the pointer has to be declared outside.
    engine::Engine::ConstructionScope scope(engine_);
    GameObject* k = prefab->Instantiate();
    probe = k->transform().GetChild(0)->gameObject().AddComponent<Probe>();
  }
  EXPECT_EQ(probe->childrenAtAwake, 2);
}

}  // namespace
