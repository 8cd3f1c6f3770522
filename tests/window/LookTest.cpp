// The renderer's look, held while it is made faster: pictures compared pixel by pixel, never
// timed (kc-frames and tools/bench-side-by-side time it).

#include <fmt/format.h>

#include <cmath>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
// Its SSE2 path passes shift counts GCC folds into immediates only when optimizing; the debug
// sanitizer build does not, and the scalar path decodes the same pixels.
#define STBI_NO_SIMD
#include <stb_image.h>

#include "platform/engine/render/RenderSystem.h"
#include "tests/window/AnchorTown.h"
#include "tests/window/WindowFixture.h"

namespace engine::testing {
namespace {

class LookTest : public WindowTest {
 protected:
  // The anchors' town is drawn at the floor's 1280 x 720.
  bool OpenLarge() {
    SdlBackend::Config config;
    config.width = 1280;
    config.height = 720;
    config.vsync = false;
    config.audio = false;
    config.allowOffscreen = true;
    std::string error;
    backend_ = SdlBackend::Create(*engine_, config, &error);
    if (backend_) return true;
    NoDisplay(error);
    return false;
  }
};

struct Difference {
  double mean = 0;      // over every channel of every pixel, in levels of 255
  double farShare = 0;  // pixels with a channel more than kFar levels off
  int width = 0, height = 0;
};
constexpr int kFar = 24;

// The drawn picture against a PNG, rows top first as PNGs and Screenshot::Pixel have them.
Difference Compare(const Screenshot& shot, const std::string& png) {
  Difference d;
  int w = 0, h = 0, channels = 0;
  unsigned char* ref = stbi_load(png.c_str(), &w, &h, &channels, 3);
  if (!ref) {
    ADD_FAILURE() << "cannot read the reference picture " << png;
    return d;
  }
  d.width = w, d.height = h;
  if (w != shot.width || h != shot.height) {
    ADD_FAILURE() << "the reference is " << w << "x" << h << ", the frame " << shot.width << "x"
                  << shot.height;
    stbi_image_free(ref);
    return d;
  }
  double sum = 0;
  long far = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Color32 p = shot.Pixel(x, y);
      const unsigned char* r = ref + (static_cast<size_t>(y) * w + x) * 3;
      const int dr = std::abs(p.r - r[0]), dg = std::abs(p.g - r[1]), db = std::abs(p.b - r[2]);
      sum += dr + dg + db;
      far += std::max({dr, dg, db}) > kFar;
    }
  stbi_image_free(ref);
  d.mean = sum / (3.0 * w * h);
  d.farShare = static_cast<double>(far) / (static_cast<double>(w) * h);
  return d;
}

class AnchorLookTest : public LookTest, public ::testing::WithParamInterface<bool> {};

// The references were drawn by the renderer before it drew in instanced batches, by shader
// variants, with one shadow tap instead of four, and culled to the light's box and the fog: the
// same camera must give the same picture. The bound: a mean difference of at most a quarter level
// of 255 and at most 0.1 % of the pixels more than 24 levels off in a channel. Batching and
// variants do the same arithmetic in another order (a level here and there); the single tap
// narrows the shadows' soft edge from about two and a half texels of the shadow map to one, which
// moves edge pixels only (measured: 0.02 % of the pixels far off with shadows, 0.002 % without,
// means of 0.013 and 0.002). The town's shadows themselves are 0.64 % of its pixels at a mean of
// 0.76, so a lost shadow, a wrong colour, a missing box or another light is well outside it.
TEST_P(AnchorLookTest, TheTownLooksAsTheRendererDrewItBefore) {
  const bool shadows = GetParam();
  anchor::BuildAnchorTown(*engine_, shadows);
  if (!OpenLarge()) return;
  const Screenshot shot = Draw(3);
  const std::string ref = fmt::format("{}/tests/window/reference/anchor_town{}.png", KC_SOURCE_DIR,
                                      shadows ? "_shadows" : "");
  const Difference d = Compare(shot, ref);
  EXPECT_LE(d.mean, 0.25) << ref;
  EXPECT_LE(d.farShare, 0.001) << ref;
  if (HasFailure()) {
    std::string error;
    const std::string out = fmt::format("{}anchor_town_now.png", ::testing::TempDir());
    if (shot.WritePng(out, &error)) ADD_FAILURE() << "this frame is in " << out;
  }
}

INSTANTIATE_TEST_SUITE_P(Shadows, AnchorLookTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithShadows" : "Plain"; });

// A camera that clears the whole screen to a colour hides everything drawn before it (the clock
// close-up over the kitchen): the picture is the last camera's alone and the hidden view costs no
// draw. One that clears only depth is drawn over the first, which is then drawn too.
TEST_F(LookTest, AViewClearedOverByALaterCameraIsNotDrawn) {
  engine_->System<RenderSystem>().environment.ambient = {0.3f, 0.3f, 0.3f};
  MakeSun(Quaternion::identity(), Color::white(), 0.6f, false);
  const Color red{0.9f, 0.1f, 0.1f}, blue{0.1f, 0.2f, 0.9f};
  MakeCamera({0, 0, -5}, {0, 0, 0}, Color::white());
  MakeSolid(Mesh::Shared(Mesh::Primitive::Sphere), red, {}, {2, 2, 2});
  GameObject* close = MakeCamera({100, 0, -5}, {100, 0, 0}, Color::black());
  close->tag = "Untagged";
  auto* closeCamera = close->GetComponent<Camera>();
  closeCamera->depth = 1;
  MakeSolid(Mesh::Shared(Mesh::Primitive::Box), blue, {100, 0, 0}, {2, 2, 2});
  if (!Open()) return;

  Screenshot shot = Draw(2);
  EXPECT_EQ(backend_->renderer().stats().drawCalls, 1) << "only the close-up's box is drawn";
  EXPECT_LE(Distance(shot.Pixel(kWidth / 2, kHeight / 2), Color32::From(blue * 0.9f)), 6)
      << Show(shot.Pixel(kWidth / 2, kHeight / 2));
  EXPECT_LE(Distance(shot.Pixel(2, 2), Color32::From(Color::black())), 3);

  closeCamera->clearFlags = Camera::ClearFlags::DepthOnly;
  shot = Draw(2);
  EXPECT_EQ(backend_->renderer().stats().drawCalls, 2) << "both views are drawn";
  EXPECT_LE(Distance(shot.Pixel(2, 2), Color32::From(Color::white())), 3)
      << "the first view's sky shows round the close-up's box: " << Show(shot.Pixel(2, 2));
}

// Boxes of one mesh in materials that differ only in colour are one instanced draw, each box in
// its own colour.
TEST_F(LookTest, BoxesOfOneMeshInDifferentColoursAreOneDrawEachInItsColour) {
  engine_->System<RenderSystem>().environment.ambient = {0.2f, 0.2f, 0.2f};
  MakeSun(Quaternion::identity(), Color::white(), 0.6f, false);
  GameObject* cam = MakeCamera({0, 0, -8}, {0, 0, 0}, Color::white());
  const Color colours[3] = {{0.9f, 0.1f, 0.1f}, {0.1f, 0.8f, 0.1f}, {0.1f, 0.2f, 0.9f}};
  for (int i = 0; i < 3; ++i)
    MakeSolid(Mesh::Shared(Mesh::Primitive::Box), colours[i],
              {static_cast<float>(i - 1) * 2.5f, 0, 0}, Vector3::one());
  if (!Open()) return;
  const Screenshot shot = Draw(2);
  EXPECT_EQ(backend_->renderer().stats().drawCalls, 1);
  const auto* camera = cam->GetComponent<Camera>();
  for (int i = 0; i < 3; ++i) {
    const Vector3 s = camera->WorldToScreenPoint({static_cast<float>(i - 1) * 2.5f, 0, -0.5f});
    const Color32 p = shot.Pixel(static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y));
    EXPECT_LE(Distance(p, Color32::From(colours[i] * 0.8f)), 6) << "box " << i << " " << Show(p);
  }
}

// A sun with shadows on over a scene where nothing casts (a menu, the splash) draws no shadow
// map; one caster brings it back.
TEST_F(LookTest, NoShadowPassWhenNothingCasts) {
  MakeSun(Quaternion::Euler(90, 0, 0), Color::white(), 0.7f, true);
  MakeCamera({0, 6, -6}, {0, 0, 0}, Color::white());
  GameObject* ground = MakeSolid(std::make_shared<const Mesh>(Mesh::Plane(20, 20)),
                                 {0.8f, 0.8f, 0.8f}, {}, Vector3::one());
  ground->GetComponent<MeshRenderer>()->castShadows = false;
  if (!Open()) return;
  Draw(2);
  EXPECT_EQ(backend_->renderer().stats().shadowTriangles, 0);
  MakeSolid(Mesh::Shared(Mesh::Primitive::Box), {0.8f, 0.4f, 0.2f}, {0, 1, 0}, Vector3::one());
  Draw(1);
  EXPECT_EQ(backend_->renderer().stats().shadowTriangles, 12);
}

// The shadow map is kept from frame to frame and only what changed is drawn into it again: the
// strips a sliding light box uncovers (wrapping round the map's edges) and the texels under
// casters that moved, came or went. After a walk with all of that, the picture must be the one a
// map drawn whole from nothing gives.
TEST_F(LookTest, AShadowMapKeptFromFrameToFrameShowsWhatAWholeOneShows) {
  engine_->System<RenderSystem>().environment.ambient = {0.3f, 0.3f, 0.3f};
  // The light travels along x, so that a camera moving along z keeps the map's depth range.
  MakeSun(Quaternion::Euler(50, 90, 0), Color::white(), 0.8f, true);
  const auto place = [](GameObject* camera, float z) {
    camera->transform().SetPosition({0, 8, z});
    camera->transform().LookAt({0, 0, z + 14});
  };
  GameObject* cam = MakeCamera({}, {0, 0, 1}, Color::white());
  place(cam, -70);
  GameObject* ground = MakeSolid(std::make_shared<const Mesh>(Mesh::Plane(300, 300)),
                                 {0.85f, 0.85f, 0.8f}, {}, Vector3::one());
  ground->GetComponent<MeshRenderer>()->castShadows = false;
  // One box where the camera starts; twelve ahead, outside the light's box until it slides on.
  MakeSolid(Mesh::Shared(Mesh::Primitive::Box), {0.7f, 0.5f, 0.3f}, {3, 1.5f, -55}, {2, 3, 2});
  std::vector<GameObject*> ahead;
  for (int i = 0; i < 12; ++i)
    ahead.push_back(
        MakeSolid(Mesh::Shared(Mesh::Primitive::Box), {0.7f, 0.5f, 0.3f},
                  {static_cast<float>((i % 4) * 6 - 9), 1.5f, static_cast<float>((i / 4) * 9 - 2)},
                  {1.5f, 3, 1.5f}));
  GameObject* mover =
      MakeSolid(Mesh::Shared(Mesh::Primitive::Sphere), {0.3f, 0.5f, 0.8f}, {-4, 1, 0}, {2, 2, 2});
  if (!Open()) return;
  Draw(1);

  // Nothing moved: nothing is drawn into the map, and the box still shadows the ground.
  Screenshot shot = Draw(1);
  EXPECT_EQ(backend_->renderer().stats().shadowTriangles, 0);
  int shaded = 0;
  for (int y = 0; y < kHeight; y += 2)
    for (int x = 0; x < kWidth; x += 2) shaded += Luminance(shot.Pixel(x, y)) < 150;
  EXPECT_GT(shaded, 50) << "the kept map still casts the box's shadow";

  // The camera slides on by 34 texels of the map a frame, the boxes ahead coming into the light's
  // box on the strips it uncovers, while the sphere rolls to and fro.
  for (int f = 0; f <= 56; ++f) {
    const float t = static_cast<float>(f);
    place(cam, -70 + t);
    mover->transform().SetPosition({-4 + 5 * std::sin(t * 0.3f), 1, 2 * std::cos(t * 0.2f)});
    Draw(1);
  }
  // Standing still, a box goes and another stops casting.
  Destroy(ahead[5]);
  Draw(1);
  ahead[9]->GetComponent<MeshRenderer>()->castShadows = false;
  Draw(1);
  // Now the sphere alone moves: it is drawn again, with the boxes near it only.
  mover->transform().SetPosition({0, 1, 3});
  shot = Draw(1);
  const int moverOnly = backend_->renderer().stats().shadowTriangles;
  EXPECT_GT(moverOnly, 0) << "the moving sphere is drawn again";

  backend_->renderer().ReleaseGpuResources(false);
  const Screenshot whole = Draw(1);
  const int drawnWhole = backend_->renderer().stats().shadowTriangles;
  EXPECT_LT(moverOnly, drawnWhole) << "a frame with one mover draws less than the whole map";
  int off = 0, shadowed = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      off += Distance(shot.Pixel(x, y), whole.Pixel(x, y)) > 3;
      shadowed += Luminance(whole.Pixel(x, y)) < 150;
    }
  EXPECT_GT(shadowed, 1000) << "there are shadows to compare";
  EXPECT_LE(off, 20) << "pixels unlike the whole map's picture";
  if (HasFailure()) {
    std::string error;
    const std::string kept = fmt::format("{}kept_shadow_map.png", ::testing::TempDir());
    const std::string drawn = fmt::format("{}whole_shadow_map.png", ::testing::TempDir());
    if (shot.WritePng(kept, &error) && whole.WritePng(drawn, &error))
      ADD_FAILURE() << "the frames are in " << kept << " and " << drawn;
  }
}

}  // namespace
}  // namespace engine::testing
