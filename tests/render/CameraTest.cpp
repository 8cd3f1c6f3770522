/*
 * Checks which camera counts as the main one and how cameras map between world, screen and
 * viewport. The tests build cameras through one helper, then compare two routes to the same answer
 * or check against numbers worked out for a 1920 x 1080 screen. The choice of camera is read both
 * from Camera::main() and from the render system's list, and both have to follow enabling,
 * activation and destruction.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/render/Camera.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/core/Screen.h"
#include "tests/render/RenderTestSupport.h"

namespace engine {
namespace {

using rendertest::EngineFixture;
using rendertest::Near;
using ::testing::HasSubstr;

class CameraTest : public EngineFixture {
 protected:
  Camera* MakeCamera(std::string name, std::string tag, float depth) {
    GameObject* o = Make(std::move(name));
    o->tag = std::move(tag);
    auto* c = o->AddComponent<Camera>();
    c->depth = depth;
    return c;
  }
};

TEST_F(CameraTest, MainFollowsTheActiveCameras) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* walk = MakeCamera("Main Camera", "MainCamera", 0);
  Camera* clock = MakeCamera("Clock Camera", "MainCamera", 5);
  Camera* car = MakeCamera("Car Camera", "Untagged", 10);
  EXPECT_EQ(Camera::main(), clock) << "the highest tagged camera wins over a higher untagged one";

  clock->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), walk);
  walk->SetEnabled(false);
  EXPECT_EQ(Camera::main(), car) << "with no tagged camera on, any active camera serves";
  car->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);

  clock->gameObject().SetActive(true);
  walk->SetEnabled(true);
  EXPECT_EQ(Camera::main(), clock);
  // The frame after Destroy lets the removal finish, so main has to fall back to the next tagged
  // camera.
  engine().Destroy(&clock->gameObject());
  Frames(1);
  EXPECT_EQ(Camera::main(), walk);

  // The car camera is still inactive and the clock camera is gone, which leaves one. Once the car
  // is back, the list runs from low depth to high: 0, then 10.
  auto order = engine().System<RenderSystem>().activeCameras();
  ASSERT_EQ(order.size(), 1u);
  car->gameObject().SetActive(true);
  order = engine().System<RenderSystem>().activeCameras();
  EXPECT_THAT(order, ::testing::ElementsAre(walk, car));
}

TEST_F(CameraTest, ScreenPointsAndRaysRoundTrip) {
  Camera* cam = MakeCamera("Cam", "MainCamera", 0);
  cam->fieldOfView = 50;
  cam->transform().SetPosition({3, 4, -10});
  cam->transform().LookAt({0, 1, 0});
  const float w = 1920, h = 1080;
  for (Vector2 p : {Vector2{0, 0}, Vector2{w / 2, h / 2}, Vector2{w, h}, Vector2{100, 900},
                    Vector2{1700, 40}}) {
    SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
    Ray ray = cam->ScreenPointToRay(p);
    EXPECT_NEAR(ray.direction.Length(), 1, 1e-5f);
    // Accepts an origin from 0 to 0.6 units away, so a ray may start at the camera itself or a
    // little in front of it.
    EXPECT_NEAR(Vector3::Distance(ray.origin, cam->transform().position()), 0.3f, 0.3f);
    for (float d : {1.0f, 25.0f}) {
      Vector3 world = ray.GetPoint(d);
      Vector3 back = cam->WorldToScreenPoint(world);
      EXPECT_NEAR(back.x, p.x, 0.05f);
      EXPECT_NEAR(back.y, p.y, 0.05f);
      // The z that WorldToScreenPoint returned is the depth this call needs; without it a pixel
      // would stand for a whole ray.
      Vector3 again = cam->ScreenToWorldPoint(back);
      EXPECT_TRUE(Near(again, world, 1e-3f));
    }
  }
}

TEST_F(CameraTest, ScreenAxesRunRightAndUpFromTheBottomLeft) {
  Camera* cam = MakeCamera("Cam", "MainCamera", 0);
  cam->transform().SetPosition({0, 0, -5});
  Vector3 ahead = cam->WorldToScreenPoint({0, 0, 5});
  // Here z is the distance along the view: from -5 to 5 is 10. The x and y are half of 1920 and
  // 1080.
  EXPECT_TRUE(Near(ahead, {960, 540, 10}, 1e-3f));
  EXPECT_GT(cam->WorldToScreenPoint({1, 0, 5}).x, 960);
  EXPECT_GT(cam->WorldToScreenPoint({0, 1, 5}).y, 540);
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, -6}).z, 0) << "behind the camera";
  Vector3 view = cam->WorldToViewportPoint({0, 0, 5});
  EXPECT_TRUE(Near(view, {0.5f, 0.5f, 10}));
}

TEST_F(CameraTest, MatricesAgreeWithTheScreenMapping) {
  Camera* cam = MakeCamera("Cam", "MainCamera", 0);
  cam->transform().SetPosition({-2, 6, 3});
  cam->transform().LookAt({5, 0, 12});
  // The projection stands on the left because the world point must pass through the camera matrix
  // first.
  Matrix4x4 vp = cam->projectionMatrix() * cam->worldToCameraMatrix();
  for (Vector3 world : {Vector3{5, 0, 12}, Vector3{3, 1, 9}, Vector3{7, -1, 14}}) {
    Vector3 ndc = vp.MultiplyPoint(world);
    Vector3 screen = cam->WorldToScreenPoint(world);
    // Maps -1..1 to pixels, so an ndc.x of 0 gives (0 + 1) / 2 * 1920 = 960.
    EXPECT_NEAR((ndc.x + 1) / 2 * 1920, screen.x, 0.05f);
    EXPECT_NEAR((ndc.y + 1) / 2 * 1080, screen.y, 0.05f);
    EXPECT_GT(ndc.z, -1);
    EXPECT_LT(ndc.z, 1);
  }
}

TEST_F(CameraTest, TheScreenSizeShapesTheView) {
  Camera* cam = MakeCamera("Cam", "MainCamera", 0);
  Screen::SetResolution(1000, 500);
  EXPECT_EQ(cam->pixelWidth(), 1000);
  EXPECT_FLOAT_EQ(cam->aspect(), 2);
  EXPECT_TRUE(Near(cam->WorldToScreenPoint(cam->transform().forward() * 3), {500, 250, 3}, 1e-3f));
  EXPECT_EQ(engine().System<RenderSystem>().Collect().screenWidth, 1000);
}

TEST_F(CameraTest, BadLensSettingsAreReportedOnceAndReplaced) {
  Camera* cam = MakeCamera("Cam", "MainCamera", 0);
  cam->fieldOfView = 0;
  cam->nearClipPlane = -1;
  Vector3 p = cam->WorldToScreenPoint({0, 0, 5});
  Matrix4x4 proj = cam->projectionMatrix();
  // A point straight ahead lands mid-screen whatever angle replaces the bad one, so this doesn't
  // depend on the substitute.
  EXPECT_TRUE(Near(p, {960, 540, 5}, 1e-3f));
  for (float v : proj.m) EXPECT_TRUE(std::isfinite(v));
  auto lines = log.Warnings();
  // Two calls used the bad lens, yet one line names both settings.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], HasSubstr("fieldOfView 0"));
  EXPECT_THAT(lines[0], HasSubstr("nearClipPlane -1"));
}

}  // namespace
}  // namespace engine
