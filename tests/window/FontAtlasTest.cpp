// The glyph atlas and text layout on the CPU, with the font the game ships with.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/gl/FontAtlas.h"
#include "platform/engine/gl/FontFiles.h"
#include "tests/support/LogLines.h"

namespace engine {
namespace {

// Loads the font once for the whole suite and shares it between the tests through font_. The
// helpers below reduce a laid-out line to the outer edges of its glyph quads, with y growing
// upwards.
class FontAtlasTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string from, error;
    // An ASSERT here only returns from this function and leaves font_ null, which is why each test
    // of the fixture checks the pointer before using it.
    std::vector<uint8_t> ttf = ReadFontFile(UiFontCandidates(), &from, &error);
    ASSERT_FALSE(ttf.empty()) << error;
    // release() hands the atlas to the raw static pointer, so TearDownTestSuite has to delete it.
    font_ = FontAtlas::Create(std::move(ttf), &error).release();
    ASSERT_NE(font_, nullptr) << error;
  }
  static void TearDownTestSuite() {
    delete font_;
    font_ = nullptr;
  }
  static float Left(const std::vector<FontAtlas::Quad>& q) {
    // Starts beyond any real coordinate so the first quad replaces it. An empty list would return
    // this start value, so callers check the quad count first.
    float v = 1e9f;
    for (auto& g : q) v = std::min(v, g.min.x);
    return v;
  }
  static float Right(const std::vector<FontAtlas::Quad>& q) {
    float v = -1e9f;
    for (auto& g : q) v = std::max(v, g.max.x);
    return v;
  }
  static float Top(const std::vector<FontAtlas::Quad>& q) {
    float v = -1e9f;
    for (auto& g : q) v = std::max(v, g.max.y);
    return v;
  }
  static float Bottom(const std::vector<FontAtlas::Quad>& q) {
    float v = 1e9f;
    for (auto& g : q) v = std::min(v, g.min.y);
    return v;
  }
  static FontAtlas* font_;
};
FontAtlas* FontAtlasTest::font_ = nullptr;

TEST_F(FontAtlasTest, TextIsPlacedByItsAlignmentInsideTheRectangle) {
  ASSERT_NE(font_, nullptr);
  // Spans x 100 to 500 and y 50 to 170; y is the bottom edge and yMax() the top.
  const Rect r(100, 50, 400, 120);
  struct Case {
    FontAtlas::HAlign h;
    FontAtlas::VAlign v;
  };
  // Three pairs cover each horizontal and each vertical alignment once, not all nine combinations.
  for (Case c : {Case{FontAtlas::HAlign::Left, FontAtlas::VAlign::Top},
                 Case{FontAtlas::HAlign::Center, FontAtlas::VAlign::Middle},
                 Case{FontAtlas::HAlign::Right, FontAtlas::VAlign::Bottom}}) {
    SCOPED_TRACE(static_cast<int>(c.h));
    std::vector<FontAtlas::Quad> q;
    font_->LayoutText("Deliver", 40, r, c.h, c.v, false, &q);
    // One quad per letter of "Deliver". The edge helpers below rely on the list not being empty.
    ASSERT_EQ(q.size(), 7u);
    EXPECT_GE(Left(q), r.x - 1);
    EXPECT_LE(Right(q), r.xMax() + 1);
    EXPECT_GE(Bottom(q), r.y - 1);
    EXPECT_LE(Top(q), r.yMax() + 1);
    const float leftGap = Left(q) - r.x, rightGap = r.xMax() - Right(q);
    const float topGap = r.yMax() - Top(q), bottomGap = Bottom(q) - r.y;
    if (c.h == FontAtlas::HAlign::Left) {
      EXPECT_LT(leftGap, 6);
    }
    if (c.h == FontAtlas::HAlign::Right) {
      EXPECT_LT(rightGap, 6);
    }
    if (c.h == FontAtlas::HAlign::Center) {
      EXPECT_NEAR(leftGap, rightGap, 4);
    }
    // Vertical limits are wider than the horizontal ones because a line's height includes room
    // above and below the letters. "Deliver" also has no descender, so even centred text has
    // unequal gaps.
    if (c.v == FontAtlas::VAlign::Top) {
      EXPECT_LT(topGap, 14);
    }
    if (c.v == FontAtlas::VAlign::Bottom) {
      EXPECT_LT(bottomGap, 14);
    }
    if (c.v == FontAtlas::VAlign::Middle) {
      EXPECT_NEAR(topGap, bottomGap, 10);
    }
  }
}

TEST_F(FontAtlasTest, WrappingBreaksAtSpacesToFitTheWidth) {
  ASSERT_NE(font_, nullptr);
  const std::string text = "Carry the dish to the food box before the timer runs out";
  const float width = 300;
  // The last argument turns wrapping on. Rejoining the lines with single spaces must give back the
  // text exactly, which shows that a break uses up one space and loses no word.
  const std::vector<std::string> lines = font_->BreakLines(text, 28, width, true);
  ASSERT_GT(lines.size(), 1u);
  std::string joined;
  for (const std::string& l : lines) {
    EXPECT_LE(font_->MeasureLine(l, 28), width) << l;
    joined += (joined.empty() ? "" : " ") + l;
  }
  EXPECT_EQ(joined, text);
  // Line breaks of its own always count; without wrap nothing else breaks.
  EXPECT_EQ(font_->BreakLines("Level\nObjective", 28, 10, false),
            (std::vector<std::string>{"Level", "Objective"}));
  // A word longer than the width still gets its line.
  EXPECT_EQ(font_->BreakLines("Supercalifragilistic", 28, 20, true),
            std::vector<std::string>{"Supercalifragilistic"});
}

TEST_F(FontAtlasTest, SizesBetweenTheBakedOnesScaleSmoothly) {
  ASSERT_NE(font_, nullptr);
  // The sizes below rise, so each width must be strictly larger than the last; 0 lets the first
  // one pass if it has any width at all.
  float last = 0;
  for (float size : {10.0f, 14.0f, 17.0f, 20.0f, 33.0f, 56.0f, 80.0f, 120.0f}) {
    // Width divided by size should match the same ratio at size 40. The 0.08 tolerance means that
    // at size 80 the width may differ by up to 6.4 from twice the width at 40.
    const float w = font_->MeasureLine("Coins 150", size);
    EXPECT_GT(w, last) << size;
    // Advance grows in proportion to size, whichever bake it came from.
    EXPECT_NEAR(w / size, font_->MeasureLine("Coins 150", 40) / 40, 0.08f) << size;
    last = w;
  }
}

TEST_F(FontAtlasTest, CharactersOutsideTheAtlasShowAsTheReplacementSign) {
  ASSERT_NE(font_, nullptr);
  std::vector<FontAtlas::Quad> unknown, replacement;
  // Three bytes but one character, so one quad is expected. The next call lays out U+FFFD itself
  // for comparison.
  font_->LayoutLine("\xe4\xb8\xad", 28, {}, &unknown);  // a CJK character
  font_->LayoutLine("\xef\xbf\xbd", 28, {}, &replacement);
  ASSERT_EQ(unknown.size(), 1u);
  ASSERT_EQ(replacement.size(), 1u);
  // Equal uvMin means both quads take their picture from the same place in the atlas.
  EXPECT_EQ(unknown[0].uvMin, replacement[0].uvMin);
  // Latin-1 and the euro sign are in the atlas.
  std::vector<FontAtlas::Quad> euro;
  font_->LayoutLine("\xe2\x82\xac", 28, {}, &euro);
  ASSERT_EQ(euro.size(), 1u);
  // Guards the check above: it would also pass if every non-ASCII character fell back to the
  // replacement sign.
  EXPECT_NE(euro[0].uvMin, replacement[0].uvMin);
}

TEST(Utf8Test, DecodesAndRefusesMalformedSequences) {
  struct Case {
    std::string bytes;
    std::vector<uint32_t> codepoints;
  };
  // For a valid case, e2 82 ac joins the payload bits 2, 02 and 2c into 0x20ac. The stray byte's
  // string is split in two because "\x80a" would be read as one longer hex escape.
  const std::vector<Case> cases = {
      {"Ab", {'A', 'b'}},
      {"\xc3\xa9", {0xe9}},
      {"\xe2\x82\xac", {0x20ac}},
      {"\xf0\x9f\x8d\x95", {0x1f355}},
      {"\xc3", {0xfffd}},                          // cut short
      {"\xe2\x82", {0xfffd, 0xfffd}},              // cut short: each byte refused
      {"\xc0\xaf", {0xfffd, 0xfffd}},              // overlong
      {"\xed\xa0\x80", {0xfffd, 0xfffd, 0xfffd}},  // a UTF-16 surrogate
      {"\x80"
       "a",
       {0xfffd, 'a'}},  // a stray continuation byte
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> got;
    // DecodeUtf8 moves i past what it consumed, and the loop ends only because it does so on bad
    // input too. For e2 82 it refuses e2, steps one byte, then refuses 82 on its own.
    for (size_t i = 0; i < c.bytes.size();) got.push_back(FontAtlas::DecodeUtf8(c.bytes, &i));
    EXPECT_EQ(got, c.codepoints) << ::testing::PrintToString(c.bytes);
  }
}

TEST(FontFilesTest, AMissingFontNamesEveryPlaceTried) {
  std::string from, error;
  const std::vector<uint8_t> bytes =
      ReadFontFile({"/nonexistent/a.ttf", "/nonexistent/b.ttf"}, &from, &error);
  EXPECT_TRUE(bytes.empty());
  EXPECT_NE(error.find("/nonexistent/a.ttf"), std::string::npos) << error;
  EXPECT_NE(error.find("/nonexistent/b.ttf"), std::string::npos) << error;
  // Besides the paths, the message must name the package that supplies the font.
  EXPECT_NE(error.find("fonts-dejavu-core"), std::string::npos) << error;
}

TEST(FontFilesTest, KcFontComesFirst) {
  setenv("KC_FONT", "/somewhere/Custom.ttf", 1);
  const std::vector<std::string> c = UiFontCandidates();
  // Unset before the first ASSERT, which could return early and leave the variable set for later
  // tests in this process.
  unsetenv("KC_FONT");
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(c.front(), "/somewhere/Custom.ttf");
}

TEST(FontAtlasCreateTest, BytesThatAreNoFontAreRefused) {
  std::string error;
  EXPECT_EQ(FontAtlas::Create({}, &error), nullptr);
  EXPECT_NE(error.find("not a TrueType font"), std::string::npos);
  // Cleared so that the last check sees only the second call's message.
  error.clear();
  EXPECT_EQ(FontAtlas::Create(std::vector<uint8_t>(4096, 0x5a), &error), nullptr);
  EXPECT_FALSE(error.empty());
}

// Where each glyph comes from in the atlas, in order.
std::vector<Vector2> AtlasPlaces(const FontAtlas& font, std::string_view text,
                                 FontAtlas::Weight weight) {
  std::vector<FontAtlas::Quad> quads;
  // Both weights are laid out at the same size, so differing places come from the weight and not
  // from another bake.
  font.LayoutLine(text, 40, {}, &quads, weight);
  std::vector<Vector2> out;
  for (const FontAtlas::Quad& q : quads) out.push_back(q.uvMin);
  return out;
}

TEST(UiFontTest, TheBoldWeightSharesTheAtlasAndSetsItsOwnWiderLetters) {
  // Created before the font is loaded, so that it is there to catch warnings from the load.
  kctest::LogLines log;
  std::string error;
  const std::unique_ptr<FontAtlas> font =
      LoadUiFont(UiFontCandidates(), UiBoldFontCandidates(), &error);
  ASSERT_NE(font, nullptr) << error;
  ASSERT_TRUE(font->hasBold()) << "fonts-dejavu-core ships DejaVuSans-Bold.ttf";
  EXPECT_TRUE(log.Warnings().empty()) << log.Warnings().front();
  const float regular = font->MeasureLine("Delivered!", 40);
  const float bold = font->MeasureLine("Delivered!", 40, FontAtlas::Weight::Bold);
  // With the next line this bounds the ratio: a regular width of 200 needs a bold one between 210
  // and 260.
  EXPECT_GT(bold, regular * 1.05f) << "bold letters are broader";
  EXPECT_LT(bold, regular * 1.3f);
  const std::vector<Vector2> r = AtlasPlaces(*font, "Time's up", FontAtlas::Weight::Regular);
  const std::vector<Vector2> b = AtlasPlaces(*font, "Time's up", FontAtlas::Weight::Bold);
  // Must be fatal, since the loop indexes b by r's length.
  ASSERT_EQ(r.size(), b.size());
  for (size_t i = 0; i < r.size(); ++i) EXPECT_NE(r[i], b[i]) << "glyph " << i;
  // One line pitch for both, so a bold title sits where a regular one did.
  EXPECT_NEAR(font->LineHeight(40, FontAtlas::Weight::Bold), font->LineHeight(40), 1.0f);
}

TEST(UiFontTest, WithoutAUsableBoldFileBoldTextIsSetInTheRegularWeightAndTheLogSaysSo) {
  // The process id keeps test runs going on at the same time from sharing, or removing, one
  // another's file.
  const std::filesystem::path junk =
      std::filesystem::temp_directory_path() / ("kc-not-a-font-" + std::to_string(getpid()));
  // The temporary stream closes at the end of this statement, so the bytes are on disk before
  // LoadUiFont reads them.
  std::ofstream(junk) << std::string(4096, 'z');
  struct Case {
    const char* what;
    std::vector<std::string> bold;
    std::string named;  // in the warning
  };
  const std::vector<Case> cases = {
      {"no bold file",
       {"/nonexistent/Bold.ttf", "/nonexistent/Other-Bold.ttf"},
       "/nonexistent/Other-Bold.ttf"},
      {"a bold file that is no font", {junk.string()}, junk.string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh log for each case, so a warning from the first cannot satisfy the second.
    kctest::LogLines log;
    std::string error;
    const std::unique_ptr<FontAtlas> font = LoadUiFont(UiFontCandidates(), c.bold, &error);
    ASSERT_NE(font, nullptr) << error;
    EXPECT_FALSE(font->hasBold());
    EXPECT_TRUE(log.Has(LogLevel::Warning, c.named)) << ::testing::PrintToString(log.Warnings());
    EXPECT_TRUE(log.Has(LogLevel::Warning, "bold text is drawn in the regular weight"));
    // Falling back means the same atlas places and, below, the same width: asking for bold still
    // works and gives exactly the regular text.
    EXPECT_EQ(AtlasPlaces(*font, "Level 3", FontAtlas::Weight::Bold),
              AtlasPlaces(*font, "Level 3", FontAtlas::Weight::Regular));
    EXPECT_EQ(font->MeasureLine("Level 3", 40, FontAtlas::Weight::Bold),
              font->MeasureLine("Level 3", 40));
  }
  std::filesystem::remove(junk);
  // The regular weight is the one the game cannot do without.
  std::string error;
  // Good bold candidates do not make up for a missing regular font: the result is null and the
  // error names the path tried.
  EXPECT_EQ(LoadUiFont({"/nonexistent/Sans.ttf"}, UiBoldFontCandidates(), &error), nullptr);
  EXPECT_NE(error.find("/nonexistent/Sans.ttf"), std::string::npos) << error;
}

TEST(FontFilesTest, KcFontBoldComesFirstForTheBoldWeight) {
  setenv("KC_FONT_BOLD", "/somewhere/Custom-Bold.ttf", 1);
  const std::vector<std::string> c = UiBoldFontCandidates();
  unsetenv("KC_FONT_BOLD");
  // More than one, because c[1] is read below: the variable's path goes ahead of the usual
  // candidates and does not replace them.
  ASSERT_GT(c.size(), 1u);
  EXPECT_EQ(c.front(), "/somewhere/Custom-Bold.ttf");
  EXPECT_NE(c[1].find("DejaVuSans-Bold.ttf"), std::string::npos);
}

}  // namespace
}  // namespace engine
