// The animations in content/animations: they load with the play scene's models, and a mistake in
// one is refused with the file, the place and the problem named.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "game/scenes/GamePlayLevels.h"
#include "tests/content/ContentFixture.h"

namespace {

using content_test::ContentFolder;
using content_test::ContentTest;
using nlohmann::json;

// A copy of the whole content folder, pointed at through KC_CONTENT_DIR while it lives.
class ContentCopy {
 public:
  // The process id keeps test programs running side by side out of each other's copy. Whatever an
  // earlier run left under that name is removed before the copy is made.
  ContentCopy()
      : dir_(std::filesystem::temp_directory_path() /
             ("kc-anim-content-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir_);
    std::filesystem::copy(ContentFolder(), dir_, std::filesystem::copy_options::recursive);
    ::setenv("KC_CONTENT_DIR", dir_.c_str(), 1);
  }
  ~ContentCopy() {
    ::unsetenv("KC_CONTENT_DIR");
    std::filesystem::remove_all(dir_);
  }
  // Parses one animation file of the copy, lets the caller change the JSON in place and writes it
  // back; the real content is not touched.
  void Edit(const std::string& animation, const std::function<void(json&)>& edit) const {
    const auto path = dir_ / "animations" / (animation + ".json");
    json j = json::parse(std::ifstream(path));
    edit(j);
    // The unnamed stream closes with this statement, so the loader that runs next finds the whole
    // file.
    std::ofstream(path) << j.dump(1);
  }

 private:
  std::filesystem::path dir_;
};

TEST_F(ContentTest, TheAnimationsLoadWithTheModelsThatPlayThem) {
  std::string error;
  std::optional<game::GamePlayWorld> world = game::LoadGamePlayWorld(&error);
  ASSERT_TRUE(world) << error;
  const game::GamePlayModels& m = world->models;
  // All three are checked before use, since the lines below follow two of these pointers.
  ASSERT_TRUE(m.cookMoves && m.customerMoves && m.riderMoves);
  EXPECT_NE(m.cookMoves->FindParameter("Forward"), nullptr);
  EXPECT_NE(m.customerMoves->FindParameter("wave"), nullptr);
}

struct BrokenCase {
  const char* name;
  const char* file;
  std::function<void(json&)> edit;
  std::vector<std::string> said;  // every piece must be in the message
};

// The edits reach in by index, so they depend on the order inside the content files: clip 1 of
// cook must be Walk and layer 1 of customer the carrying layer. Reordering those files means
// changing the cases too.
TEST_F(ContentTest, AMistakeInAnAnimationIsRefusedNamingFilePlaceAndProblem) {
  const std::vector<BrokenCase> cases = {
      {"a limb the model does not have",
       "cook",
       [](json& j) { j["clips"][1]["tracks"][0]["path"] = "LeftLg"; },
       {"cook.json", "/clips/1 (\"Walk\")", "cook.json has no part \"LeftLg\""}},
      {"a rider's part missing from a bike's rider",
       "rider",
       [](json& j) { j["clips"][0]["tracks"][0]["path"] = "Body/Tail"; },
       {"rider.json", "motorbike1.json /children/0/PlayerModel has no part \"Body/Tail\""}},
      {"the carrying layer renamed",
       "customer",
       [](json& j) { j["layers"][1]["name"] = "LeftHand"; },
       {"customer.json", "/layers: needs a layer named \"LeftHold\""}},
      {"the wave parameter missing",
       "customer",
       [](json& j) { j["parameters"] = json::array(); },
       {"customer.json", "no parameter \"wave\""}},
      {"a state playing a clip that is not there",
       "rider",
       [](json& j) { j["layers"][0]["states"][0]["clip"] = "Wheelie"; },
       {"rider.json", "no clip named \"Wheelie\""}},
      {"not an object",
       "cook",
       [](json& j) { j = json::array(); },
       {"cook.json", "expected an object"}},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so one mistake cannot cause the next case's error. It must live
    // until the load below, which finds the folder through the variable set by its constructor.
    ContentCopy copy;
    copy.Edit(c.file, c.edit);
    std::string error;
    // A refused load gives back an empty optional and puts the reason in error.
    EXPECT_FALSE(game::LoadGamePlayWorld(&error));
    // Looks for pieces, not the whole message, so the wording between file, place and problem may
    // change freely.
    for (const std::string& piece : c.said)
      EXPECT_NE(error.find(piece), std::string::npos) << error;
  }
}

}  // namespace
