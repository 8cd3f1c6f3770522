/*
 * Checks the draw list that the render system builds from the live scene: items, views, lights,
 * particle batches and the environment. Tests place objects, call Collect(), change something and
 * collect again, since a list is a snapshot that does not follow later changes. Views and batches
 * refer to items and particles by index, so an expected index depends on the order in which a test
 * creates its objects. Textures and per-renderer materials are checked here too.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/render/RenderSystem.h"
#include "tests/render/RenderTestSupport.h"

namespace engine {
namespace {

using rendertest::EngineFixture;
using rendertest::Near;

class RenderSystemTest : public EngineFixture {
 protected:
  // The position is local, so with a parent it is an offset from that parent. The boxes share one
  // mesh and one material, which lets tests tell items apart by place or by a material they
  // replace.
  MeshRenderer* MakeBox(std::string name, Vector3 at, Transform* parent = nullptr) {
    GameObject* o = Make(std::move(name), parent);
    o->transform().SetLocalPosition(at);
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = Mesh::Shared(Mesh::Primitive::Box);
    r->SetSharedMaterial(brick);
    return r;
  }
  // Tags the camera as a main camera; a test that needs another kind changes the tag afterwards,
  // before it collects.
  Camera* MakeCamera(Vector3 at, Vector3 target, float depth = 0) {
    GameObject* o = Make("Camera");
    o->tag = "MainCamera";
    o->transform().SetPosition(at);
    o->transform().LookAt(target);
    auto* c = o->AddComponent<Camera>();
    c->depth = depth;
    return c;
  }
  // Returned by value. Keep the result in a variable when holding a reference into it, or the
  // reference outlives the list.
  DrawList Collect() { return engine().System<RenderSystem>().Collect(); }

  std::shared_ptr<Material> brick = std::make_shared<Material>("Brick", Color::Hex(0xc8553d));
};

TEST_F(RenderSystemTest, OnlyEnabledRenderersOnActiveObjectsAreListed) {
  MeshRenderer* a = MakeBox("A", {0, 0, 0});
  MeshRenderer* b = MakeBox("B", {2, 0, 0});
  MeshRenderer* c = MakeBox("C", {4, 0, 0});
  MeshRenderer* noMesh = MakeBox("D", {6, 0, 0});
  // A renderer without a mesh yields no item, which is why four boxes give three.
  noMesh->mesh = nullptr;
  EXPECT_EQ(Collect().items.size(), 3u);
  b->SetEnabled(false);
  c->gameObject().SetActive(false);
  DrawList list = Collect();
  ASSERT_EQ(list.items.size(), 1u);
  EXPECT_EQ(list.items[0].material.get(), brick.get());
  EXPECT_TRUE(Near(list.items[0].localToWorld.GetPosition(), {0, 0, 0}));
  engine().Destroy(&a->gameObject());
  // No frame has run since Destroy, so the list has to skip objects that are only marked for
  // removal. The other two are still switched off, which leaves it empty.
  EXPECT_TRUE(Collect().items.empty()) << "an object being destroyed is no longer drawn";
  Frames(1);
  b->SetEnabled(true);
  EXPECT_EQ(Collect().items.size(), 1u);
}

TEST_F(RenderSystemTest, WorldMatricesFollowTheHierarchyWhenItMoves) {
  GameObject* van = Make("Van");
  MeshRenderer* wheel = MakeBox("Wheel", {1, 0, 2}, &van->transform());
  wheel->transform().SetLocalScale({0.5f, 0.5f, 0.5f});
  EXPECT_TRUE(Near(Collect().items[0].localToWorld.GetPosition(), {1, 0, 2}));
  van->transform().SetPosition({10, 0, 0});
  van->transform().SetRotation(Quaternion::Euler(0, 90, 0));
  DrawList list = Collect();
  const auto& item = list.items[0];
  EXPECT_TRUE(Near(item.localToWorld.GetPosition(), wheel->transform().position()));
  // A quarter turn about y takes the wheel's offset (1, 0, 2) to (2, 0, -1), and the van's (10, 0,
  // 0) is added.
  EXPECT_TRUE(Near(item.localToWorld.GetPosition(), {12, 0, -1}));
  EXPECT_TRUE(Near(item.worldBounds.center, {12, 0, -1}));
  // The box is scaled to half, and a quarter turn keeps it aligned with the axes, so its bounds do
  // not grow.
  EXPECT_TRUE(Near(item.worldBounds.size(), {0.5f, 0.5f, 0.5f}));
}

TEST_F(RenderSystemTest, EachSubmeshDrawsWithItsMaterialAndBareRenderersGetTheDefault) {
  auto box = std::make_shared<const Mesh>(Mesh::Box());
  std::vector<Mesh::Part> parts = {{box, Matrix4x4::identity(), Color::white(), 0},
                                   {box, Matrix4x4::Translate({0, 1, 0}), Color::white(), 1},
                                   {box, Matrix4x4::Translate({0, 2, 0}), Color::white(), 2}};
  MeshRenderer* tower = MakeBox("Tower", {});
  tower->mesh = std::make_shared<const Mesh>(Mesh::Merge(parts));
  auto glass = std::make_shared<Material>("Glass");
  // Materials match submeshes by position. Two materials for three submeshes leave the last
  // undrawn.
  tower->SetSharedMaterials({brick, glass});
  MeshRenderer* bare = MakeBox("Bare", {5, 0, 0});
  // An empty material list is a different case from a short one: the renderer is still drawn, with
  // the default.
  bare->SetSharedMaterials({});
  DrawList list = Collect();
  ASSERT_EQ(list.items.size(), 3u) << "the third submesh has no material";
  EXPECT_EQ(list.items[0].submesh, 0u);
  EXPECT_EQ(list.items[0].material, brick);
  EXPECT_EQ(list.items[1].submesh, 1u);
  EXPECT_EQ(list.items[1].material, glass);
  EXPECT_EQ(list.items[2].material, engine().System<RenderSystem>().defaultMaterial());
}

TEST_F(RenderSystemTest, ViewsAreInDepthOrderAndCullWhatTheyCannotSee) {
  MeshRenderer* ahead = MakeBox("Ahead", {0, 0, 10});
  MakeBox("Behind", {0, 0, -10});
  Camera* main = MakeCamera({0, 0, 0}, {0, 0, 1}, 1);
  Camera* overlay = MakeCamera({0, 0, 20}, {0, 0, 0}, 3);
  overlay->gameObject().tag = "Untagged";
  Camera* under = MakeCamera({0, 50, 0}, {0, 0, 0}, -1);
  under->gameObject().tag = "Untagged";
  DrawList list = Collect();
  ASSERT_EQ(list.views.size(), 3u);
  // Views are sorted by depth, -1, 1, 3, whatever the order of creation. The only camera still
  // tagged ends up at index 1, which is what mainView must hold.
  EXPECT_EQ(list.views[0].camera, under);
  EXPECT_EQ(list.views[1].camera, main);
  EXPECT_EQ(list.views[2].camera, overlay);
  EXPECT_EQ(list.mainView, 1);
  ASSERT_EQ(list.items.size(), 2u);
  EXPECT_THAT(list.views[1].visible, ::testing::ElementsAre(0u))
      << "the box behind the main camera is culled";
  // This camera looks back from z = 20, so both boxes lie ahead of it, at distances 10 and 30.
  EXPECT_THAT(list.views[2].visible, ::testing::ElementsAre(0u, 1u));
  EXPECT_EQ(list.items[0].material, ahead->sharedMaterial());
  EXPECT_EQ(list.screenWidth, 1920);
}

// Past the fog's end a surface comes out in the fog's colour, which is the sky a clearing view
// fills the screen with, so such a view leaves it out; one drawn over another view keeps it.
TEST_F(RenderSystemTest, ViewsThatClearToTheFogLeaveOutWhatLiesWhollyPastItsEnd) {
  DrawList::Environment& env = engine().System<RenderSystem>().environment;
  env.fog = true;
  env.fogStart = 10;
  env.fogEnd = 20;
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 1});
  struct Case {
    float z;  // the unit box's middle, straight ahead
    // The near face decides, half a unit before the middle. At 20.2 it is at 19.7, still inside
    // the fog's end of 20, so the box stays; at 20.6 it is at 20.1 and the box is left out.
    bool listed;
  } cases[] = {{5, true}, {20.2f, true}, {20.6f, false}, {60, false}};
  for (const Case& c : cases) MakeBox("At" + std::to_string(c.z), {0, 0, c.z});
  // Looks a box up by its depth, because a view stores indices into the items and those say
  // nothing about which box is meant.
  const auto visible = [&](const DrawList& list, const DrawList::View& v, float z) {
    for (uint32_t i : v.visible)
      if (std::fabs(list.items[i].worldBounds.center.z - z) < 1e-3f) return true;
    return false;
  };
  DrawList list = Collect();
  ASSERT_EQ(list.views.size(), 1u);
  for (const Case& c : cases)
    EXPECT_EQ(visible(list, list.views[0], c.z), c.listed) << "box at " << c.z;

  // This view does not paint the background, so a box fully in fog would still show as a shape
  // over what is already there.
  cam->clearFlags = Camera::ClearFlags::DepthOnly;
  list = Collect();
  for (const Case& c : cases)
    EXPECT_TRUE(visible(list, list.views[0], c.z)) << "drawn over another view: box at " << c.z;

  // Clears the screen again but without fog, so the clear mode alone must not drop a box.
  cam->clearFlags = Camera::ClearFlags::SolidColor;
  env.fog = false;
  list = Collect();
  for (const Case& c : cases) EXPECT_TRUE(visible(list, list.views[0], c.z)) << "no fog: " << c.z;
}

TEST_F(RenderSystemTest, LightsAreListedAndTheBrightestSunCastsShadows) {
  auto light = [&](Light::Type type, float intensity, bool shadows) {
    GameObject* o = Make("Light");
    o->transform().SetRotation(Quaternion::Euler(50, -30, 0));
    auto* l = o->AddComponent<Light>();
    l->type = type;
    l->intensity = intensity;
    l->shadows = shadows;
    return l;
  };
  // The order fixes the indices: 0 is the weak sun and 1 the strong one. Numbers 2 and 3 are
  // brighter still but must not be chosen, one for having shadows off and the other for being a
  // point light.
  light(Light::Type::Directional, 0.6f, true);
  Light* sun = light(Light::Type::Directional, 1.2f, true);
  light(Light::Type::Directional, 2.0f, false);
  light(Light::Type::Point, 5.0f, true);
  DrawList list = Collect();
  ASSERT_EQ(list.lights.size(), 4u);
  ASSERT_EQ(list.shadowLight, 1);
  EXPECT_TRUE(Near(list.lights[1].direction, sun->transform().forward()));
  sun->SetEnabled(false);
  // With the strong sun off, the choice falls back to the 0.6 light, the only directional one left
  // with shadows on.
  EXPECT_EQ(Collect().shadowLight, 0);
}

TEST_F(RenderSystemTest, LiveParticlesAreBatchedPerEffect) {
  auto make = [&](Vector3 at, int count) {
    GameObject* o = Make("Sparkle");
    o->transform().SetPosition(at);
    auto* p = o->AddComponent<ParticleSystem>();
    p->playOnAwake = false;
    // Still particles born at the object's own position make the expected positions exact.
    p->startSpeed = 0;
    p->shapeRadius = 0;
    p->Emit(count);
    return p;
  };
  make({1, 0, 0}, 3);
  // An effect with no live particles must not produce a batch.
  make({0, 0, 0}, 0);
  ParticleSystem* smoke = make({0, 5, 0}, 2);
  auto smokeMaterial = std::make_shared<Material>("Smoke");
  smokeMaterial->mainTexture = Texture::Solid("smoke_puff", Color::gray());
  smoke->SetSharedMaterial(smokeMaterial);
  DrawList list = Collect();
  ASSERT_EQ(list.particleBatches.size(), 2u);
  EXPECT_EQ(list.particleBatches[0].count, 3u);
  EXPECT_EQ(list.particleBatches[0].material,
            engine().System<RenderSystem>().defaultParticleMaterial());
  // The batches are ranges in one shared array: the first covers 0 to 2, the second starts at 3
  // and covers 2 more.
  EXPECT_EQ(list.particleBatches[1].first, 3u);
  EXPECT_EQ(list.particleBatches[1].material, smokeMaterial);
  ASSERT_EQ(list.particles.size(), 5u);
  EXPECT_TRUE(Near(list.particles[0].position, {1, 0, 0}));
  EXPECT_TRUE(Near(list.particles[4].position, {0, 5, 0}));
}

TEST_F(RenderSystemTest, AMaterialOfItsOwnLeavesTheSharedOneAlone) {
  MeshRenderer* a = MakeBox("A", {});
  MeshRenderer* b = MakeBox("B", {});
  brick->mainTexture = Texture::Checker("burger", 8, 8, 2, Color::white(), Color::black());
  auto pizza = Texture::Stripes("pizza", 8, 8, 2, Color::white(), Color::black());
  Material* own = a->material();
  ASSERT_NE(own, nullptr);
  // The first call makes a private copy and later calls return the same one, so pointers to it
  // stay good until the shared material is set again.
  EXPECT_EQ(a->material(), own) << "made once";
  own->mainTexture = pizza;
  own->color = Color::black();
  EXPECT_EQ(brick->mainTexture->name, "burger");
  EXPECT_EQ(b->sharedMaterial()->mainTexture->name, "burger");
  // After the copy, sharedMaterial() on this renderer returns the copy too; the other renderer
  // still has the brick.
  EXPECT_EQ(a->sharedMaterial()->mainTexture->name, "pizza");
  EXPECT_EQ(own->name, "Brick (Instance)");
  DrawList list = Collect();
  EXPECT_EQ(list.items[0].material->mainTexture, pizza);
  EXPECT_EQ(list.items[1].material, brick);
  a->SetSharedMaterial(brick);
  EXPECT_NE(a->material(), brick.get()) << "a new shared material is copied again on use";
}

TEST(TextureTest, MadeInCodeWithTheirTexels) {
  auto checker = Texture::Checker("floor", 4, 4, 2, Color::white(), Color::black());
  EXPECT_EQ(checker->GetPixel(0, 0), (Color32{255, 255, 255, 255}));
  // Cells are 2 texels wide, so x = 2 begins the next cell and changes colour; moving 2 in both
  // directions changes it twice, back to white.
  EXPECT_EQ(checker->GetPixel(2, 0), (Color32{0, 0, 0, 255}));
  EXPECT_EQ(checker->GetPixel(2, 2), (Color32{255, 255, 255, 255}));
  auto stripes = Texture::Stripes("awning", 4, 4, 1, Color::Hex(0xff0000), Color::white(), false);
  // With the last argument false the colour changes with y, so even the far end of row 0 is red.
  EXPECT_EQ(stripes->GetPixel(3, 0), (Color32{255, 0, 0, 255}));
  EXPECT_EQ(stripes->GetPixel(3, 1), (Color32{255, 255, 255, 255}));
  auto named = std::make_shared<Texture>();
  named->name = "FoodBoxSmoke";
  EXPECT_FALSE(named->hasPixels());

  // Capturing starts here so that the log holds just the two faulty calls below, in their order.
  rendertest::LogCapture log;
  auto bad = Texture::Solid("tiny", Color::white(), 0, -2);
  EXPECT_EQ(bad->width, 1);
  EXPECT_EQ(bad->pixels.size(), 1u);
  // A width of 4 allows x from 0 to 3. Reading outside gives transparent black and an error.
  EXPECT_EQ(checker->GetPixel(4, 0), (Color32{0, 0, 0, 0}));
  EXPECT_THAT(log.Errors(), ::testing::ElementsAre(::testing::HasSubstr("0 x -2"),
                                                   ::testing::HasSubstr("(4, 0)")));
}

TEST_F(RenderSystemTest, AMarkerHiddenNearTheCameraIsLeftOutOnlyWhenTheCameraIsThatNear) {
  MeshRenderer* marker = MakeBox("Arrow", {0, 2.6f, 0});
  // The marker is at height 2.6. The first camera is about 4.5 units from it, beyond 2.2, and the
  // second sqrt(1 + 0.64) = 1.28, so only the second hides it.
  marker->hideWithin = 2.2f;
  MeshRenderer* cook = MakeBox("Cook", {0, 1, 0});
  struct Case {
    const char* name;
    Vector3 camera;
    bool markerDrawn;
  };
  for (const Case& c : {Case{"orbiting behind", {0, 2.2f, -4.5f}, true},
                        Case{"pulled in over the head", {0, 3.6f, -0.8f}, false}}) {
    SCOPED_TRACE(c.name);
    Camera* camera = MakeCamera(c.camera, {0, 1.4f, 0});
    const DrawList list = Collect();
    ASSERT_EQ(list.views.size(), 1u);
    std::vector<std::string> drawn;
    // Finds which renderer an item came from by comparing world matrices. This works because the
    // two boxes stand at different heights.
    for (uint32_t i : list.views[0].visible)
      for (const MeshRenderer* r : {marker, cook})
        if (list.items[i].localToWorld == r->localToWorldMatrix())
          drawn.push_back(r->gameObject().name);
    EXPECT_THAT(drawn, ::testing::Contains("Cook"));
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "Arrow"), c.markerDrawn ? 1 : 0);
    // The camera must be gone before the next round, which expects a single view.
    engine().Destroy(&camera->gameObject());
    engine().Step(1.0 / 60);
  }
}

TEST_F(RenderSystemTest, FogAndAmbientLightLastOnlyAsLongAsTheSceneThatSetThem) {
  // A town with fog, then a menu that sets nothing: the menu must not be drawn in the town's fog.
  engine().RegisterScene("Town", 0, [](Scene&) {
    auto& env = Engine::Current().System<RenderSystem>().environment;
    env.fog = true;
    env.ambient = Color::Hex(0x102030);
  });
  engine().RegisterScene("Menu", 1, [](Scene&) {});
  ASSERT_TRUE(engine().LoadScene("Town"));
  // The step after LoadScene lets the scene be set up before its environment is read.
  engine().Step(1.0 / 60);
  EXPECT_TRUE(engine().System<RenderSystem>().environment.fog);
  ASSERT_TRUE(engine().LoadScene("Menu"));
  engine().Step(1.0 / 60);
  // A freshly made environment supplies the expected values, so the test holds even if the
  // defaults change.
  const DrawList::Environment defaults;
  const DrawList::Environment& now = engine().System<RenderSystem>().environment;
  EXPECT_FALSE(now.fog);
  EXPECT_EQ(now.ambient, defaults.ambient);
}

}  // namespace
}  // namespace engine
