// The models in content/prefabs: every one builds, and each keeps the names, child indices and
// tags that the game's code finds its parts by.

#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/CircleCollider.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/Texture.h"
#include "tests/content/ContentFixture.h"

namespace {

using content_test::ContentTest;
using content_test::Lower;
using content_test::PrefabFolder;
using engine::GameObject;
using engine::Transform;
using engine::Vector3;

std::string PathOf(const Transform* t) {
  std::string path;
  for (; t; t = t->parent()) path = t->gameObject().name + (path.empty() ? "" : "/" + path);
  return path;
}

// Every textured surface below `root`, inactive ones included, as (path, texture name).
std::vector<std::pair<std::string, std::string>> Textures(const GameObject& root) {
  std::vector<std::pair<std::string, std::string>> out;
  for (auto* r : root.GetComponentsInChildren<engine::MeshRenderer>(true)) {
    auto m = r->sharedMaterial();
    if (m && m->mainTexture) out.emplace_back(PathOf(&r->transform()), m->mainTexture->name);
  }
  return out;
}

bool IsDishPicture(const std::string& name) {
  for (std::string_view d : game::kDishTextureNames)
    if (name == d) return true;
  return false;
}

TEST_F(ContentTest, EveryPrefabBuildsAndNoTwoSiblingsShareAName) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(PrefabFolder())) {
    if (entry.path().extension() != ".json") continue;
    ++count;
    const std::string name = entry.path().stem().string();
    GameObject* root = Make(name);
    if (!root) continue;
    // The game finds parts by name ("EntryPoint", "PlayerModel"): a twin would hide one.
    std::vector<Transform*> todo{&root->transform()};
    while (!todo.empty()) {
      Transform* t = todo.back();
      todo.pop_back();
      std::set<std::string> seen;
      for (int i = 0; i < t->childCount(); ++i) {
        Transform* c = t->GetChild(i);
        EXPECT_TRUE(seen.insert(c->gameObject().name).second)
            << name << ".json: two parts named \"" << c->gameObject().name << "\" under "
            << PathOf(t);
        todo.push_back(c);
      }
    }
  }
  EXPECT_GE(count, 20) << "the prefabs folder looks empty: " << PrefabFolder();
}

TEST_F(ContentTest, AMistakeInARealPrefabNamesFilePlaceAndProblem) {
  // A copy of a real vehicle with one texture misspelt, read from a folder of its own.
  const auto dir =
      std::filesystem::temp_directory_path() / ("kc-content-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const char* f : {"van1.json", "foodbox.json"})
    std::filesystem::copy_file(PrefabFolder() / f, dir / f,
                               std::filesystem::copy_options::overwrite_existing);
  engine::TextureLibrary::Clear();
  for (std::string_view n : game::kDishTextureNames)
    if (n != "Burger") engine::TextureLibrary::Register(game::MakeDishTexture(n));
  std::string err;
  EXPECT_FALSE(engine::Prefab::Load("van1", &err, dir));
  std::filesystem::remove_all(dir);
  EXPECT_NE(err.find("van1.json"), std::string::npos) << err;
  EXPECT_NE(err.find(": /children/"), std::string::npos) << err;
  EXPECT_NE(err.find("/mesh/texture: "), std::string::npos) << err;
  EXPECT_NE(err.find("no texture named \"Burger\""), std::string::npos) << err;
}

struct VehicleCase {
  const char* file;
  const char* name;
  bool bike;
};

TEST_F(ContentTest, VehiclesKeepTheHoldersContract) {
  const VehicleCase cases[] = {{"motorbike1", "Motorbike1", true},
                               {"motorbike2", "Motorbike2", true},
                               {"van1", "Van1", false},
                               {"van2", "Van2", false}};
  for (const VehicleCase& c : cases) {
    SCOPED_TRACE(c.file);
    GameObject* v = Make(c.file);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->name, c.name);
    EXPECT_EQ(v->tag, "Vehicle");
    ASSERT_NE(v->GetComponent<engine::Rigidbody>(), nullptr);
    auto* box = v->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isTrigger());

    // The next checkpoint moves to the entry point: a trigger there about a metre across must
    // not already touch the vehicle, or the vehicle would complete it where it stands.
    Transform* entry = v->transform().Find("EntryPoint");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->parent(), &v->transform());
    const Vector3 e = entry->localPosition() - box->center();
    const float outX = std::fabs(e.x) - box->size().x / 2;
    const float outZ = std::fabs(e.z) - box->size().z / 2;
    EXPECT_GE(std::max(outX, outZ), 1.0f) << "EntryPoint at " << e.x << ", " << e.z;
    EXPECT_EQ(entry->localScale(), Vector3::one());

    Transform* arrow = v->transform().Find("Pointer");
    ASSERT_NE(arrow, nullptr);
    EXPECT_FALSE(arrow->gameObject().activeSelf());

    // Every textured surface takes the level's dish picture, except smoke: any other texture on
    // a vehicle would be painted over.
    int smoke = 0, pictures = 0;
    for (const auto& [path, tex] : Textures(*v)) {
      if (Lower(tex).find("smoke") != std::string::npos)
        ++smoke;
      else if (IsDishPicture(tex))
        ++pictures;
      else
        ADD_FAILURE() << path << " has texture \"" << tex << "\", neither a dish nor smoke";
    }
    EXPECT_GE(smoke, 1);
    EXPECT_GE(pictures, 1);

    if (!c.bike) continue;
    ASSERT_GT(v->transform().childCount(), 0);
    Transform* lean = v->transform().GetChild(0);
    Transform* rider = lean->Find("PlayerModel");
    ASSERT_NE(rider, nullptr);
    EXPECT_EQ(rider->parent(), lean);
    ASSERT_GT(lean->childCount(), 0);
    ASSERT_GT(lean->GetChild(0)->childCount(), 0);
    Transform* prop = lean->GetChild(0)->GetChild(0);
    // The food stays on the bike while the rider is hidden, so it is not part of the rider.
    for (Transform* t = prop; t; t = t->parent()) EXPECT_NE(t, rider) << PathOf(prop);
    bool painted = false;
    for (const auto& [path, tex] : Textures(prop->gameObject())) painted |= IsDishPicture(tex);
    EXPECT_TRUE(painted) << PathOf(prop) << " shows no dish picture";
    // The rider must not count as a walking player for checkpoints, nor collide.
    for (auto* col : rider->gameObject().GetComponentsInChildren<engine::Collider>(true))
      ADD_FAILURE() << "collider on " << PathOf(&col->transform());
  }
}

TEST_F(ContentTest, TheClockSweepsClockwiseSeenFromItsCameraSpot) {
  GameObject* clock = Make("clock");
  ASSERT_NE(clock, nullptr);
  clock->transform().SetPosition({3, 2, -1});
  clock->transform().SetEulerAngles({0, 130, 0});
  ASSERT_GE(clock->transform().childCount(), 6);
  Transform* needle = clock->transform().GetChild(2);
  Transform* spot = clock->transform().GetChild(5);
  EXPECT_EQ(needle->gameObject().name, "Needle");
  EXPECT_EQ(spot->gameObject().name, "CameraSpot");
  ASSERT_GT(needle->childCount(), 0);
  // The needle turns about its local x through the face's centre.
  EXPECT_NEAR(needle->localPosition().y, 0, 1e-4);
  EXPECT_NEAR(needle->localPosition().z, 0, 1e-4);

  Transform* hand = needle->GetChild(0);
  const Vector3 centre = clock->transform().position();
  const Vector3 view = (centre - spot->position()).Normalized();
  const float distance = Vector3::Distance(centre, spot->position());
  EXPECT_GT(distance, 1.0f);
  EXPECT_LT(distance, 3.0f);
  // The face looks at the spot: the needle sits between them.
  EXPECT_LT(Vector3::Distance(needle->position(), spot->position()), distance);

  const Vector3 up = clock->transform().up();
  const Vector3 right = Vector3::Cross(up, view);
  const Vector3 before = hand->position();
  EXPECT_GT(Vector3::Dot(before - centre, up), 0.05f) << "the needle starts at twelve";
  needle->SetLocalEulerAngles({-20, 0, 0});  // on its way to -360
  EXPECT_GT(Vector3::Dot(hand->position() - before, right), 0.01f);
}

struct PersonCase {
  const char* file;
  const char* path;  // to the person below the prefab's root
};

TEST_F(ContentTest, PeopleHaveThePartsTheAnimatorPoses) {
  const PersonCase cases[] = {{"cook", ""},
                              {"customer_1", ""},
                              {"customer_2", ""},
                              {"customer_3", ""},
                              {"customer_4", ""},
                              {"motorbike1", "Lean/PlayerModel"},
                              {"motorbike2", "Lean/PlayerModel"}};
  const char* parts[] = {"Body",          "Body/Head", "Body/LeftArm",
                         "Body/RightArm", "LeftLeg",   "RightLeg"};
  for (const PersonCase& c : cases) {
    SCOPED_TRACE(c.file);
    GameObject* root = Make(c.file);
    ASSERT_NE(root, nullptr);
    Transform* person = *c.path ? root->transform().Find(c.path) : &root->transform();
    ASSERT_NE(person, nullptr);
    for (const char* p : parts) {
      Transform* t = person->Find(p);
      ASSERT_NE(t, nullptr) << p;
      // A limb turns about its joint: the pivot carries no mesh, its pieces hang below it.
      EXPECT_EQ(t->gameObject().GetComponent<engine::MeshRenderer>(), nullptr) << p;
      EXPECT_GT(t->childCount(), 0) << p;
    }
  }
}

TEST_F(ContentTest, TheCookCarriesEveryDishAndTheBoxHidden) {
  GameObject* cook = Make("cook");
  ASSERT_NE(cook, nullptr);
  EXPECT_EQ(cook->tag, "Player");
  ASSERT_NE(cook->GetComponent<engine::Rigidbody>(), nullptr);
  EXPECT_NE(cook->GetComponent<engine::CircleCollider>(), nullptr);
  Transform* probes = cook->transform().Find("PlayerProbes");
  Transform* box = cook->transform().Find("PlayerFoodBox");
  Transform* arrow = cook->transform().Find("Pointer");
  ASSERT_NE(probes, nullptr);
  ASSERT_NE(box, nullptr);
  ASSERT_NE(arrow, nullptr);
  EXPECT_FALSE(box->gameObject().activeSelf());
  EXPECT_FALSE(arrow->gameObject().activeSelf());
  // Each hand prop is named like the dish model of the same file, which a level puts on the
  // counter, so the one matching the level's dish can be found by name.
  ASSERT_EQ(probes->childCount(), static_cast<int>(game::kDishTextureNames.size()));
  for (int i = 0; i < probes->childCount(); ++i) {
    const GameObject& prop = probes->GetChild(i)->gameObject();
    EXPECT_FALSE(prop.activeSelf()) << prop.name;
    EXPECT_EQ(prop.name, game::kDishTextureNames[static_cast<size_t>(i)]);
  }
}

TEST_F(ContentTest, CustomersHoldTheirFoodHiddenAtChildZero) {
  for (const char* file : {"customer_1", "customer_2", "customer_3", "customer_4"}) {
    SCOPED_TRACE(file);
    GameObject* c = Make(file);
    ASSERT_NE(c, nullptr);
    ASSERT_GT(c->transform().childCount(), 0);
    GameObject& held = c->transform().GetChild(0)->gameObject();
    EXPECT_FALSE(held.activeSelf());
    EXPECT_FALSE(held.GetComponentsInChildren<engine::MeshRenderer>(true).empty());
    EXPECT_NE(c->tag, "Player");
  }
}

struct NamedCase {
  const char* file;
  const char* name;
};

TEST_F(ContentTest, DishModelsCarryTheirTags) {
  const NamedCase cases[] = {{"burger", "Burger"},   {"king_deal", "King Deal"}, {"pizza", "Pizza"},
                             {"lasagna", "Lasagna"}, {"fish", "Fish"},           {"steak", "Steak"},
                             {"trifle", "Trifle"}};
  for (const NamedCase& c : cases) {
    GameObject* dish = Make(c.file);
    ASSERT_NE(dish, nullptr) << c.file;
    EXPECT_EQ(dish->tag, c.name) << c.file;
    EXPECT_EQ(dish->name, c.name) << c.file;
    EXPECT_GE(dish->GetComponentsInChildren<engine::MeshRenderer>(true).size(), 3u) << c.file;
  }
}

TEST_F(ContentTest, KitchenMachinesAreNamedLikeTheirItemsAndStandStill) {
  const NamedCase cases[] = {{"cheese_machine", "Cheese Machine"},
                             {"small_oven", "Small Oven"},
                             {"big_oven", "Big Oven"},
                             {"refrigerator", "Refrigerator"}};
  for (const NamedCase& c : cases) {
    GameObject* m = Make(c.file);
    ASSERT_NE(m, nullptr) << c.file;
    EXPECT_EQ(m->name, c.name);
    auto* box = m->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr) << c.file;
    EXPECT_FALSE(box->isTrigger()) << c.file;
    EXPECT_EQ(m->GetComponent<engine::Rigidbody>(), nullptr) << c.file << " would be pushed";
  }
}

}  // namespace
