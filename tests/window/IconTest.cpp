// The icon set drawn by the window's renderer at a badge's size, a button's and a card's: the
// shape covers the same share of its square at every size (no size loses it to blur or to
// jagged sampling), and its edge is a thin band, not a smear.
// KC_ICON_SHEET_DIR=folder writes each icon's picture there to look at.

#include <cstdlib>
#include <string>

#include "platform/engine/content/Prefab.h"
#include "platform/engine/render/Texture.h"
#include "platform/icons/Icons.h"
#include "tests/window/WindowFixture.h"

namespace engine::testing {
namespace {

constexpr Color kBackground = Color::Hex(0x203040);
constexpr int kSizes[] = {24, 64, 200};

class IconTest : public WindowTest {
 protected:
  void TearDown() override {
    WindowTest::TearDown();
    TextureLibrary::Clear();
  }
};

// The share of the texture that the shape covers, alpha weighted.
float TextureCover(const Texture& t) {
  double sum = 0;
  for (const Color32& c : t.pixels) sum += c.a / 255.0;
  return static_cast<float>(sum / static_cast<double>(t.pixels.size()));
}

TEST_F(IconTest, EveryIconKeepsItsShapeAndAThinEdgeFromBadgeToCardSize) {
  TextureLibrary::Clear();
  icons::RegisterAll();
  MakeCamera({0, 0, -5}, {0, 0, 0}, kBackground);
  Transform* canvas = MakeCanvas();
  std::vector<Image*> images;
  int left = 20;
  for (int size : kSizes) {
    RectTransform* rt = MakeRect(canvas, "Icon", {static_cast<float>(left), 40},
                                 {static_cast<float>(size), static_cast<float>(size)});
    images.push_back(rt->gameObject().AddComponent<Image>(Color::white()));
    left += size + 40;
  }
  if (!Open()) return;
  const char* sheet = std::getenv("KC_ICON_SHEET_DIR");
  const Color32 back = Color32::From(kBackground);
  for (std::string_view name : icons::kAll) {
    SCOPED_TRACE(std::string(name));
    std::shared_ptr<Texture> texture = TextureLibrary::Find(name);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width, icons::kSize);
    EXPECT_FALSE(texture->pointFilter) << "smoothed and mipmapped, not sampled texel by texel";
    const float cover = TextureCover(*texture);
    EXPECT_GT(cover, 0.08f) << "a shape that fills too little of its square reads as a speck";
    EXPECT_LT(cover, 0.75f);
    for (Image* image : images) image->SetSprite(std::string(name));
    const Screenshot shot = Draw(2);
    if (sheet) {
      std::string error;
      shot.WritePng(std::string(sheet) + "/" + std::string(name) + ".png", &error);
    }
    int x0 = 20;
    for (int size : kSizes) {
      SCOPED_TRACE("at " + std::to_string(size) + " px");
      // How far each pixel is from the background towards the icon's own colours.
      double covered = 0;
      int partial = 0, solid = 0;
      for (int y = 40; y < 40 + size; ++y)
        for (int x = x0; x < x0 + size; ++x) {
          const Color32 c = shot.Pixel(x, y);
          const float far = static_cast<float>(Distance(c, back));
          const float reach = 255.0f - static_cast<float>(std::min({back.r, back.g, back.b}));
          const float share = std::clamp(far / reach, 0.0f, 1.0f);
          covered += share;
          if (share > 0.9f)
            ++solid;
          else if (share > 0.1f)
            ++partial;
        }
      const float drawn = static_cast<float>(covered / (size * size));
      // The coin is coloured, so its pixels sit short of white: compare it less tightly.
      const float tolerance = name == icons::kCoin ? 0.2f : 0.06f;
      EXPECT_NEAR(drawn, cover, tolerance);
      // A crisp edge: for every solid pixel inside, few that are half way.
      if (size >= 64 && name != icons::kCoin) {
        EXPECT_LT(partial, solid) << partial << " half-way pixels vs " << solid << " solid";
      }
      x0 += size + 40;
    }
  }
}

}  // namespace
}  // namespace engine::testing
