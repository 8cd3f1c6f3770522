// Real frames drawn by llvmpipe (or whatever GLES 3 the display offers) and read back.

#include <algorithm>

#include "platform/engine/gl/FontFiles.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/render/RenderSystem.h"
#include "tests/window/WindowFixture.h"

namespace engine::testing {
namespace {

constexpr Color kSky = Color::Hex(0x9fd8f0);
constexpr Color kBoxColor{0.8f, 0.4f, 0.2f};
constexpr Color kPanelColor{0.15f, 0.25f, 0.6f};

// Each test builds its scene first, then calls Open, and only then reads Draw's picture or touches
// backend_. The box, panel and label are shared so that the tests can sample the same fixed
// pixels; a change to the layout here moves what they sample.
class RenderTest : public WindowTest {
 protected:
  // A box filling the middle of the view, its front face square to the camera and to the light,
  // and a panel with a label in the top-left corner.
  void BuildBoxAndPanel() {
    DrawList::Environment& env = engine_->System<RenderSystem>().environment;
    env.ambient = {0.2f, 0.2f, 0.2f};
    env.fog = false;
    MakeCamera({0, 0, -5}, {0, 0, 0}, kSky);
    MakeSun(Quaternion::identity(), Color::white(), 0.6f, true);
    // Two units deep round the origin, so the front face lies at z = -1, 4 units from the camera
    // at z = -5. The fog test relies on that distance.
    MakeSolid(Mesh::Shared(Mesh::Primitive::Box), kBoxColor, {}, {2, 2, 2});

    Transform* canvas = MakeCanvas();
    RectTransform* panel = MakeRect(canvas, "Panel", {16, 16}, {240, 96});
    panel->gameObject().AddComponent<Image>(kPanelColor)->SetCornerRadius(16);
    // On screen the label spans x 28 to 243 and y 28 to 99, the bounds written out in
    // WhiteInLabel. Move or resize one and the other must follow.
    RectTransform* label = MakeRect(&panel->transform(), "Label", {12, 12}, {216, 72});
    auto* text = label->gameObject().AddComponent<Text>("Kitchen");
    text->SetFontSize(40);
    text->SetColor(Color::white());
    label_ = text;
  }
  // Null until BuildBoxAndPanel runs; the component belongs to the scene, not to the fixture.
  Text* label_ = nullptr;
  // Pixels near white inside the label's rectangle (16 + 12 from the corner, 216 x 72).
  static int WhiteInLabel(const Screenshot& shot) {
    int n = 0;
    for (int y = 28; y < 100; ++y)
      for (int x = 28; x < 244; ++x) n += Distance(shot.Pixel(x, y), {255, 255, 255}) < 40;
    return n;
  }
};

TEST_F(RenderTest, LitBoxInFrontOfTheCameraAndAPanelWithTextInACorner) {
  BuildBoxAndPanel();
  if (!Open()) return;
  ASSERT_NE(backend_->renderer().font(), nullptr)
      << "no UI font on this machine (fonts-dejavu-core)";
  const Screenshot shot = Draw(2);
  // The sample points below come from kWidth and kHeight, so a frame of another size ends the test
  // here.
  ASSERT_EQ(shot.width, kWidth);
  ASSERT_EQ(shot.height, kHeight);

  // Ambient plus the full light on a face turned straight at it.
  const Color32 lit = Color32::From(kBoxColor * (0.2f + 0.6f));
  const Color32 centre = shot.Pixel(kWidth / 2, kHeight / 2);
  EXPECT_LE(Distance(centre, lit), 6) << "centre " << Show(centre) << ", lit box " << Show(lit);

  const Color32 sky = Color32::From(kSky);
  for (auto [x, y] :
       {std::pair{2, 2}, {kWidth - 3, 2}, {2, kHeight - 3}, {kWidth - 3, kHeight - 3}})
    EXPECT_LE(Distance(shot.Pixel(x, y), sky), 3)
        << "corner " << x << "," << y << " " << Show(shot.Pixel(x, y));

  const Color32 panel = Color32::From(kPanelColor);
  // Both points are on the panel but outside the label, so no letter can cover them: x = 22 is
  // left of the label's 28, and y = 100 is the row just below its last.
  EXPECT_LE(Distance(shot.Pixel(22, 64), panel), 3) << Show(shot.Pixel(22, 64));
  EXPECT_LE(Distance(shot.Pixel(240, 100), panel), 3) << Show(shot.Pixel(240, 100));
  // The rounded corner leaves the panel's own corner pixel to the sky.
  EXPECT_LE(Distance(shot.Pixel(16, 16), sky), 40) << Show(shot.Pixel(16, 16));
  EXPECT_GT(WhiteInLabel(shot), 150);
}

TEST_F(RenderTest, WithoutAFontLabelsAreLeftOutAndTheRestIsDrawn) {
  BuildBoxAndPanel();
  if (!Open()) return;
  // Made before the font is taken away, so that the message from the frames that follow is caught.
  WindowLog log;
  backend_->renderer().SetFont(nullptr);
  const Screenshot shot = Draw(2);
  EXPECT_NE(log.ProblemText().find("no font"), std::string::npos) << log.ProblemText();
  EXPECT_EQ(WhiteInLabel(shot), 0);
  // This point is inside the label's rectangle and must show the bare panel.
  EXPECT_LE(Distance(shot.Pixel(120, 64), Color32::From(kPanelColor)), 3);
}

TEST_F(RenderTest, BoldLettersPutMoreInkOnTheScreenAndAFontWithoutBoldDrawsThemRegular) {
  BuildBoxAndPanel();
  if (!Open()) return;
  ASSERT_NE(backend_->renderer().font(), nullptr);
  ASSERT_TRUE(backend_->renderer().font()->hasBold())
      << "DejaVuSans-Bold.ttf beside DejaVuSans.ttf";
  const int regular = WhiteInLabel(Draw(2));
  label_->SetFontStyle(Text::FontStyle::Bold);
  const int bold = WhiteInLabel(Draw(2));
  EXPECT_GT(bold, regular * 1.25) << "regular " << regular << ", bold " << bold;

  // The label stays Bold while the new atlas gets the bytes of one font file and no bold face. The
  // count must therefore fall back to exactly the regular one.
  std::string error;
  std::vector<uint8_t> ttf = ReadFontFile(UiFontCandidates(), &error, &error);
  backend_->renderer().SetFont(FontAtlas::Create(std::move(ttf), &error));
  ASSERT_NE(backend_->renderer().font(), nullptr) << error;
  EXPECT_EQ(WhiteInLabel(Draw(2)), regular) << "set in the regular weight, as before";
}

TEST_F(RenderTest, FogHidesWhatIsBeyondItsEnd) {
  BuildBoxAndPanel();
  // Set after BuildBoxAndPanel, which turns fog off.
  DrawList::Environment& env = engine_->System<RenderSystem>().environment;
  env.fog = true;
  env.fogColor = Color::Hex(0xf6e7d0);
  env.fogStart = 1;
  env.fogEnd = 2;  // the box is 4 away
  if (!Open()) return;
  const Screenshot shot = Draw(2);
  const Color32 fog = Color32::From(env.fogColor);
  EXPECT_LE(Distance(shot.Pixel(kWidth / 2, kHeight / 2), fog), 3)
      << Show(shot.Pixel(kWidth / 2, kHeight / 2));
  // No geometry covers this corner, so the background too must take the fog's colour in place of
  // kSky.
  EXPECT_LE(Distance(shot.Pixel(kWidth - 3, kHeight - 3), fog), 3);
}

class ShadowTest : public RenderTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ShadowTest, ABoxShadowsTheGroundUnderTheSunOnlyWithShadowsOn) {
  const bool shadows = GetParam();
  engine_->System<RenderSystem>().environment.ambient = {0.3f, 0.3f, 0.3f};
  GameObject* cam = MakeCamera({0, 6, -6}, {0, 0, 0}, kSky);
  MakeSun(Quaternion::Euler(90, 0, 0), Color::white(), 0.7f, shadows);  // straight down
  MakeSolid(std::make_shared<const Mesh>(Mesh::Plane(20, 20)), {0.8f, 0.8f, 0.8f}, {},
            Vector3::one());
  // The box spans x 1 to 2 and y 1 to 2, so its shadow falls straight down round (1.5, 0, 0). The
  // camera still sees that point: its line of sight passes the box's heights at z -2 to -1, in
  // front of the near face at z = -0.5.
  MakeSolid(Mesh::Shared(Mesh::Primitive::Box), kBoxColor, {1.5f, 1.5f, 0}, Vector3::one());
  if (!Open()) return;
  const Screenshot shot = Draw(2);
  const auto* camera = cam->GetComponent<Camera>();
  const auto at = [&](Vector3 world) {
    const Vector3 s = camera->WorldToScreenPoint(world);
    // WorldToScreenPoint counts y from the bottom and Pixel counts rows from the top, hence the
    // flip.
    return shot.Pixel(static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y));
  };
  // The two points mirror each other across the camera's axis, so the box's shadow is what should
  // tell them apart.
  const float under = Luminance(at({1.5f, 0, 0})), open = Luminance(at({-1.5f, 0, 0}));
  if (shadows) {
    // In full shadow only the ambient 0.3 is left of 0.3 + 0.7, so the bound of 0.7 leaves room
    // for a softened shadow.
    EXPECT_LT(under, open * 0.7f) << "under the box " << under << ", in the open " << open;
  } else {
    EXPECT_NEAR(under, open, 4.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Shadows, ShadowTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

class ContextLossTest : public RenderTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ContextLossTest, EverythingIsMadeAgainAfterTheGpuCopiesAreDropped) {
  BuildBoxAndPanel();
  if (!Open()) return;
  const Screenshot before = Draw(2);
  // Without copies to begin with, the zero after the release would prove nothing.
  EXPECT_GT(backend_->renderer().gpuMeshCount(), 0u);
  backend_->ReleaseGpuResources(/*contextLost=*/GetParam());
  EXPECT_EQ(backend_->renderer().gpuMeshCount(), 0u);
  // One frame only: meshes, panel and letters must all be back in the first picture after the
  // release.
  const Screenshot after = Draw(1);
  EXPECT_GT(backend_->renderer().gpuMeshCount(), 0u);
  for (auto [x, y] : {std::pair{kWidth / 2, kHeight / 2}, {22, 64}, {2, 2}})
    EXPECT_LE(Distance(before.Pixel(x, y), after.Pixel(x, y)), 2) << x << "," << y;
  EXPECT_GT(WhiteInLabel(after), 150);
}

INSTANTIATE_TEST_SUITE_P(Release, ContextLossTest, ::testing::Bool(), [](const auto& info) {
  return info.param ? "ContextLost" : "ContextKept";
});

TEST_F(RenderTest, ParticlesAreDrawnAsCameraFacingDots) {
  engine_->System<RenderSystem>().environment.fog = false;
  MakeCamera({0, 0, -5}, {0, 0, 0}, kSky);
  GameObject* go = engine_->CreateGameObject("Sparks");
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->startColor = ps->endColor = {1, 0, 0, 1};
  ps->startSize = 1.5f;
  ps->endSize = 1;
  // With no speed, no radius and no steady emission, the ten particles of Emit stay together at
  // the origin, under the centre pixel. The lifetime of 100 keeps them alive and near their start
  // size while the frames are drawn.
  ps->startSpeed = 0;
  ps->rateOverTime = 0;
  ps->shapeRadius = 0;
  ps->startLifetime = 100;
  ps->Emit(10);
  if (!Open()) return;
  const Screenshot shot = Draw(2);
  const Color32 c = shot.Pixel(kWidth / 2, kHeight / 2);
  // The sky has red 159 and green 216, so it fails both bounds; they are loose enough for a dot
  // that lets a little sky through.
  EXPECT_GT(c.r, 200) << Show(c);
  EXPECT_LT(c.g, 60) << Show(c);
  EXPECT_LE(Distance(shot.Pixel(2, 2), Color32::From(kSky)), 3);
}

}  // namespace
}  // namespace engine::testing
