// Images that name a sprite, drawn by the window's renderer: a registered name shows its texture's
// own pixels, a name nobody registered shows the image's plain colour and is reported once.

#include <string>
#include <utility>
#include <vector>

#include "game/world/MenuSprites.h"
#include "platform/engine/content/Prefab.h"
#include "platform/engine/render/Texture.h"
#include "tests/window/WindowFixture.h"

namespace engine::testing {
namespace {

constexpr Color kBackground = Color::Hex(0x2f4f6f);
constexpr int kSide = 64;  // one screen pixel per texel, so that every sprite fits the window
constexpr int kTop = 100;

class SpriteTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    TextureLibrary::Clear();
    game::RegisterMenuSprites();
    MakeCamera({0, 0, -5}, {0, 0, 0}, kBackground);
    canvas_ = MakeCanvas();
  }
  void TearDown() override {
    WindowTest::TearDown();
    TextureLibrary::Clear();
  }
  Image* MakeImage(const std::string& sprite, int left, Color color = Color::white()) {
    RectTransform* rt =
        MakeRect(canvas_, sprite.c_str(), {static_cast<float>(left), kTop}, {kSide, kSide});
    auto* image = rt->gameObject().AddComponent<Image>(color);
    image->SetSprite(sprite);
    return image;
  }
  static int LeftOf(size_t i) { return 8 + static_cast<int>(i) * 104; }
  // The screen pixel over the middle of texel (x, y); texture rows run bottom to top.
  static std::pair<int, int> ScreenOf(int left, int x, int y) {
    const int scale = kSide / game::kMenuSpriteSize;
    return {left + x * scale + scale / 2, kTop + kSide - 1 - (y * scale + scale / 2)};
  }
  // A texel whose neighbours all match it, so filtering cannot move its colour; the one nearest
  // the middle that passes `want`.
  template <class Want>
  static std::pair<int, int> SteadyTexel(const Texture& t, Want want) {
    std::pair<int, int> best{-1, -1};
    int bestDistance = 1 << 30;
    for (int y = 1; y + 1 < t.height; ++y)
      for (int x = 1; x + 1 < t.width; ++x) {
        const Color32 c = t.GetPixel(x, y);
        if (!want(c)) continue;
        bool steady = true;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const Color32 n = t.GetPixel(x + dx, y + dy);
            steady = steady && n.r == c.r && n.g == c.g && n.b == c.b && n.a == c.a;
          }
        const int d =
            (2 * x - t.width) * (2 * x - t.width) + (2 * y - t.height) * (2 * y - t.height);
        if (steady && d < bestDistance) best = {x, y}, bestDistance = d;
      }
    return best;
  }

  Transform* canvas_ = nullptr;
};

TEST_F(SpriteTest, ARegisteredSpriteShowsItsTexturesPixels) {
  for (size_t i = 0; i < game::kMenuSpriteNames.size(); ++i)
    MakeImage(std::string(game::kMenuSpriteNames[i]), LeftOf(i));
  if (!Open()) return;
  WindowLog log;
  const Screenshot shot = Draw(2);
  const Color32 background = Color32::From(kBackground);
  for (size_t i = 0; i < game::kMenuSpriteNames.size(); ++i) {
    const std::string name(game::kMenuSpriteNames[i]);
    SCOPED_TRACE(name);
    std::shared_ptr<Texture> t = TextureLibrary::Find(name);
    ASSERT_TRUE(t);
    const auto [ox, oy] = SteadyTexel(*t, [](Color32 c) { return c.a == 255; });
    ASSERT_GE(ox, 0) << "no solid middle in the sprite";
    const auto [sx, sy] = ScreenOf(LeftOf(i), ox, oy);
    EXPECT_LE(Distance(shot.Pixel(sx, sy), t->GetPixel(ox, oy)), 6)
        << "texel " << ox << "," << oy << " " << Show(t->GetPixel(ox, oy)) << ", drawn "
        << Show(shot.Pixel(sx, sy));
    // The shape, not a square of one colour: the corners show what is behind the image.
    for (auto [tx, ty] :
         {std::pair{1, 1}, {t->width - 2, 1}, {1, t->height - 2}, {t->width - 2, t->height - 2}}) {
      const auto [cx, cy] = ScreenOf(LeftOf(i), tx, ty);
      EXPECT_LE(Distance(shot.Pixel(cx, cy), background), 3)
          << "corner texel " << tx << "," << ty << " drawn " << Show(shot.Pixel(cx, cy));
    }
  }
  EXPECT_EQ(log.ProblemText(), "");
}

TEST_F(SpriteTest, ASmoothTextureDrawnSmallShowsTheMeanOfItsTexels) {
  // Black and white texel by texel, drawn an eighth of its size: every smaller level must be
  // there (a texture missing one samples black) and be the mean of the one above.
  const std::pair<int, int> sizes[] = {{64, 64}, {63, 33}};
  int left = 8;
  std::vector<int> lefts;
  for (auto [w, h] : sizes) {
    const std::string name = "checker" + std::to_string(w) + "x" + std::to_string(h);
    auto t = Texture::Checker(name, w, h, 1, Color::black(), Color::white());
    t->pointFilter = false;
    TextureLibrary::Register(t);
    RectTransform* rt = MakeRect(canvas_, name.c_str(), {static_cast<float>(left), kTop},
                                 {static_cast<float>(w / 8), static_cast<float>(h / 8)});
    rt->gameObject().AddComponent<Image>(Color::white())->SetSprite(name);
    lefts.push_back(left);
    left += 104;
  }
  if (!Open()) return;
  const Screenshot shot = Draw(2);
  for (size_t i = 0; i < lefts.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << sizes[i].first << "x" << sizes[i].second);
    const Color32 middle = shot.Pixel(lefts[i] + 2, kTop + 2);
    EXPECT_LE(Distance(middle, {128, 128, 128}), 16) << Show(middle);
  }
}

TEST_F(SpriteTest, AnUnknownSpriteDrawsThePlainColourAndIsReportedOncePerName) {
  constexpr Color kPlain = Color::Hex(0xe07a5f);
  MakeImage("NoSuchSprite", LeftOf(0), kPlain);
  MakeImage("NoSuchSprite", LeftOf(1), kPlain);
  MakeImage("NorThisOne", LeftOf(2), kPlain);
  if (!Open()) return;
  WindowLog log;
  const Screenshot shot = Draw(3);
  for (size_t i = 0; i < 3; ++i)
    for (auto [tx, ty] : {std::pair{1, 1}, {32, 32}}) {
      const auto [x, y] = ScreenOf(LeftOf(i), tx, ty);
      EXPECT_LE(Distance(shot.Pixel(x, y), Color32::From(kPlain)), 3)
          << i << ": " << Show(shot.Pixel(x, y));
    }
  const std::string problems = log.ProblemText();
  const auto count = [&](const std::string& what) {
    int n = 0;
    for (size_t at = problems.find(what); at != std::string::npos; at = problems.find(what, at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(count("no texture \"NoSuchSprite\""), 1) << problems;
  EXPECT_EQ(count("no texture \"NorThisOne\""), 1) << problems;
}

}  // namespace
}  // namespace engine::testing
