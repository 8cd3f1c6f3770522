/*
 * Checks how ContentDoc reads JSON: typed getters hang off Root(), and a bad value is recorded in
 * the document with its path while the getter still returns something usable. Tests therefore read
 * first and then look at ok(), errors() or Report(). Text that cannot be parsed, or a file that
 * cannot be read, gives no document at all and fills the error string instead.
 */
#include "platform/engine/content/Content.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using engine::ContentDoc;

// For text that must be valid JSON, however wrong its values are. The name passed here is the one
// that the expected messages start with.
std::unique_ptr<ContentDoc> Parse(const char* text) {
  std::string err;
  auto doc = ContentDoc::Parse("levels.json", text, &err);
  EXPECT_TRUE(doc) << err;
  return doc;
}

TEST(ContentTest, WellFormedValuesReadWithoutErrors) {
  auto doc = Parse(R"({"levels":[{"name":"One","levelTime":90,"amount":140,"van":false,
                      "start":[1,2.5,-3],"tint":"#FF8000","state":"DRIVE_VEHICLE"}]})");
  auto levels = doc->Root().Array("levels");
  ASSERT_EQ(levels.size(), 1u);
  const auto& l = levels[0];
  EXPECT_EQ(l.String("name"), "One");
  EXPECT_FLOAT_EQ(l.Float("levelTime"), 90.0f);
  EXPECT_EQ(l.IntIn("amount", 0, 10000), 140);
  EXPECT_FALSE(l.Bool("van"));
  EXPECT_EQ(l.Vec3("start"), (engine::Vector3{1, 2.5f, -3}));
  // The green byte of #FF8000 is 0x80, or 128 of 255.
  EXPECT_FLOAT_EQ(l.Colour("tint").g, 128.0f / 255.0f);
  // Choice gives the position in the list, counted from 0, so the third name is 2.
  EXPECT_EQ(l.Choice("state", {"PICK_ITEM", "DROP_ITEM_IN_BOX", "DRIVE_VEHICLE"}), 2);
  // An absent field read with a default is not an error; the ok() check below would fail if it
  // were recorded.
  EXPECT_EQ(l.Float("missingButOptional", 7.5f), 7.5f);
  EXPECT_TRUE(doc->ok()) << doc->Report();
}

// Each bad value is named by file, place and problem, and the reader gives a safe value.
TEST(ContentTest, BadValuesAreReportedWithTheirPlace) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Each message is the part that must occur in the report. For example, 99999999999 is whole but
  // above 2147483647, so it fails on size, while 1.5 fails on kind.
  const Case cases[] = {
      {R"({"levels":[{}]})", "levels.json: /levels/0/levelTime: missing"},
      {R"({"levels":[{"levelTime":"long"}]})", "levels.json: /levels/0/levelTime: expected a number, found a text"},
      {R"({"levels":[{"levelTime":-5}]})", "levels.json: /levels/0/levelTime: -5 is outside 1 to 3600"},
      {R"({"levels":[{"levelTime":30,"amount":1.5}]})", "/levels/0/amount: expected a whole number, found a number"},
      {R"({"levels":[{"levelTime":30,"amount":99999999999}]})", "/levels/0/amount: the number does not fit in 32 bits"},
      {R"({"levels":[{"levelTime":30,"amount":1,"state":"FLY"}]})",
       "/levels/0/state: expected one of \"PICK_ITEM\", \"DELIVER_ITEM\""},
      {R"({"levels":[{"levelTime":30,"amount":1,"state":"PICK_ITEM","start":[1,2]}]})",
       "/levels/0/start: expected three numbers"},
      {R"({"levels":{"a":1}})", "levels.json: /levels: expected an array, found an object"},
  };
  for (const Case& c : cases) {
    auto doc = Parse(c.json);
    for (const auto& l : doc->Root().Array("levels")) {
      l.FloatIn("levelTime", 1, 3600);
      // Has keeps absent optional fields from being reported as missing, so that each case shows
      // the fault it was written for.
      if (l.Has("amount")) l.Int("amount");
      if (l.Has("state")) l.Choice("state", {"PICK_ITEM", "DELIVER_ITEM"});
      if (l.Has("start")) l.Vec3("start");
    }
    ASSERT_FALSE(doc->ok()) << c.json;
    EXPECT_NE(doc->Report().find(c.message), std::string::npos) << c.json << "\n gave: " << doc->Report();
  }
}

// "kitchen" is absent, and so are the two things read from it, yet one error is expected: a reader
// for a missing parent stays silent about its children.
TEST(ContentTest, MissingParentReportsOnceAndChildrenReadAsDefaults) {
  auto doc = Parse(R"({"town":{}})");
  auto kitchen = doc->Root().Child("kitchen");
  EXPECT_FLOAT_EQ(kitchen.Float("width"), 0.0f);
  EXPECT_EQ(kitchen.Array("machines").size(), 0u);
  ASSERT_EQ(doc->errors().size(), 1u) << doc->Report();
  EXPECT_EQ(doc->errors()[0], "levels.json: /kitchen: missing");
}

TEST(ContentTest, SyntaxErrorsNameLineAndColumn) {
  std::string err;
  auto doc = ContentDoc::Parse("town.json", "{\n  \"roads\": [1, 2,,]\n}", &err);
  EXPECT_FALSE(doc);
  // Columns count from 1: in the second line the array opens at 12, the first comma after the 2 is
  // at 17, and the stray one is at 18.
  EXPECT_NE(err.find("town.json: line 2, column 18: not valid JSON"), std::string::npos) << err;

  auto missing = ContentDoc::Load("/nonexistent/kitchen.json", &err);
  EXPECT_FALSE(missing);
  // The whole string is compared, so Load must replace the earlier syntax message and not append
  // to it.
  EXPECT_EQ(err, "/nonexistent/kitchen.json: cannot be read");
}

// The variable changes between the two calls, so ContentDir has to look at the environment each
// time and not keep its first answer.
TEST(ContentTest, ContentDirFollowsTheEnvironment) {
  ::setenv("KC_CONTENT_DIR", "/tmp/kc-content", 1);
  EXPECT_EQ(engine::ContentDir(), std::filesystem::path("/tmp/kc-content"));
  ::unsetenv("KC_CONTENT_DIR");
  EXPECT_EQ(engine::ContentDir(), std::filesystem::path(KC_SOURCE_DIR) / "content");
}

}  // namespace
