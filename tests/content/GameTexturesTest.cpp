// The textures drawn in code: each dish picture is named like its tag and tells itself apart,
// smoke is named so the dish painter leaves it alone, and one call registers them all.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "game/world/DishTextures.h"
#include "platform/engine/content/Prefab.h"
#include "platform/engine/render/Texture.h"
#include "tests/content/ContentFixture.h"

namespace {

using content_test::Lower;

// Draws the dish, smoke and surface textures and checks their names, sizes and pixels, without
// reading an image from disk. The first test calls the dish maker directly and compares the
// pictures with one another, the second looks at the name lists alone, and the third goes through
// the shared texture library. Because that library outlives a test, the third one empties it
// before and after use. The helper below reduces a picture to its distinct colours, so a flat fill
// counts as one.
std::set<std::tuple<int, int, int, int>> Colours(const engine::Texture& t) {
  std::set<std::tuple<int, int, int, int>> out;
  for (const auto& p : t.pixels) out.insert({p.r, p.g, p.b, p.a});
  return out;
}

TEST(GameTexturesTest, DishPicturesAreNamedByTagAndDrawnApart) {
  std::set<std::vector<uint32_t>> seen;
  for (std::string_view tag : game::kDishTextureNames) {
    SCOPED_TRACE(std::string(tag));
    auto t = game::MakeDishTexture(tag);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->name, tag);
    EXPECT_EQ(t->width, 32);
    EXPECT_EQ(t->height, 32);
    ASSERT_EQ(t->pixels.size(), 32u * 32u);
    // A picture, not a flat colour: a background, a border and the dish's own colours.
    EXPECT_GE(Colours(*t).size(), 5u);
    for (const auto& p : t->pixels) EXPECT_EQ(p.a, 255);
    std::vector<uint32_t> key;
    // Packs red, green and blue into one number, so (1, 2, 3) becomes 0x010203. Alpha can be left
    // out because the loop above expects 255 throughout.
    for (const auto& p : t->pixels)
      key.push_back(static_cast<uint32_t>(p.r) << 16 | static_cast<uint32_t>(p.g) << 8 | p.b);
    EXPECT_TRUE(seen.insert(key).second) << "the same picture as another dish";
  }
  EXPECT_EQ(game::MakeDishTexture("Soup"), nullptr);
  EXPECT_EQ(game::MakeDishTexture("burger"), nullptr) << "tags are matched as written";
}

TEST(GameTexturesTest, OnlySmokeIsNamedLikeSmoke) {
  for (std::string_view n : game::kSmokeTextureNames)
    EXPECT_NE(Lower(std::string(n)).find("smoke"), std::string::npos) << n;
  for (std::string_view n : game::kDishTextureNames)
    EXPECT_EQ(Lower(std::string(n)).find("smoke"), std::string::npos) << n;
  for (std::string_view n : game::kSurfaceTextureNames)
    EXPECT_EQ(Lower(std::string(n)).find("smoke"), std::string::npos) << n;
}

TEST(GameTexturesTest, RegisteringMakesEveryNamedTextureFindable) {
  // Start empty, so that a texture registered by an earlier test cannot make a lookup below
  // succeed.
  engine::TextureLibrary::Clear();
  game::RegisterGameTextures();
  // The spans give the three lists one common type, which a braced list needs even when their
  // lengths differ.
  for (const auto& names : {std::span<const std::string_view>(game::kDishTextureNames),
                            std::span<const std::string_view>(game::kSmokeTextureNames),
                            std::span<const std::string_view>(game::kSurfaceTextureNames)})
    for (std::string_view n : names) {
      auto t = engine::TextureLibrary::Find(n);
      ASSERT_TRUE(t) << n;
      EXPECT_EQ(t->name, n);
      EXPECT_TRUE(t->hasPixels()) << n;
      EXPECT_LE(t->width, 32) << n;
    }
  EXPECT_EQ(game::MakeGameTexture("marble"), nullptr);
  engine::TextureLibrary::Clear();
}

}  // namespace
