/*
 * Puts the shared models back to a level's starting state and answers which dish and customer are
 * current. InitializeModels drives the reset: it takes the current level record, places models at
 * the children of initialPositions by index, hides what an earlier attempt left out, shows the
 * level's customer group and repaints the boxes. The level manager is looked up on demand by
 * Levels, and a missing manager, level or dish travels through the helpers as null. Child and
 * Place both accept null, so a missing spot leaves its model where it stands.
 */
#include "game/world/GameModels.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "game/play/GameManager.h"
#include "game/play/LevelManager.h"
#include "game/play/LevelState.h"
#include "game/world/CustomerController.h"
#include "game/world/SettingManager.h"
#include "platform/engine/animation/Animator.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Renderer.h"

namespace game {

namespace {

// Puts `object` at child n of the level's start positions, in world position and rotation.
void Place(engine::GameObject* object, engine::Transform* spot) {
  if (!object || !spot) return;
  object->transform().SetPosition(spot->position());
  object->transform().SetRotation(spot->rotation());
}

// Null for a null parent and for an index outside 0 to childCount - 1, so lookups can be chained
// without checks in between.
engine::Transform* Child(engine::Transform* t, int index) {
  return t && index >= 0 && index < t->childCount() ? t->GetChild(index) : nullptr;
}

// The renderers of `object` and of all its descendants, shown or not. A hidden part still gets
// the level's picture: the food on a motorbike is hidden until the cook gets on, and must not
// show the previous level's dish when it appears.
void CollectRenderers(engine::GameObject& object, std::vector<engine::Renderer*>& out) {
  // The object's own renderers come first, then each child's subtree, depth first. The pointers
  // are borrowed and are meant for immediate use.
  for (engine::Renderer* r : object.GetComponents<engine::Renderer>()) out.push_back(r);
  engine::Transform& t = object.transform();
  for (int i = 0; i < t.childCount(); ++i) CollectRenderers(t.GetChild(i)->gameObject(), out);
}

std::string Lower(std::string s) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

void GameModels::Describe(engine::TypeBuilder<GameModels>& t) {
  using M = GameModels;
  t.Field("clock", &M::clock)
      .Field("foodBox", &M::foodBox)
      .Field("bigOven", &M::bigOven)
      .Field("smallOven", &M::smallOven)
      .Field("cheeseMachine", &M::cheeseMachine)
      .Field("fridge", &M::fridge)
      .Field("player", &M::player)
      .Field("playerProbes", &M::playerProbes)
      .Field("playerFoodBox", &M::playerFoodBox)
      .Field("customers", &M::customers)
      .Getter("vehicles", [](const M& m) {
        // Counts the filled slots, not the array's fixed size: two assigned vehicles out of four
        // give 2.
        return static_cast<int64_t>(std::count_if(m.vehicles.begin(), m.vehicles.end(),
                                                  [](const auto& v) { return bool(v); }));
      });
  // Exposes a texture by its name, or as an empty string when unset. The getter captures the
  // member pointer by value, since it runs long after this helper is gone.
  auto texture = [&t](const char* name, std::shared_ptr<engine::Texture> M::*member) {
    t.Getter(name,
             [member](const M& m) { return (m.*member) ? (m.*member)->name : std::string(); });
  };
  texture("burgerTexture", &M::burgerTexture);
  texture("kingDealTexture", &M::kingDealTexture);
  texture("pizzaTexture", &M::pizzaTexture);
  texture("lasagnaTexture", &M::lasagnaTexture);
  texture("fishTexture", &M::fishTexture);
  texture("steakTexture", &M::steakTexture);
  texture("trifleTexture", &M::trifleTexture);
  // Reads 0 until GetKitchenModels is first called, because that call fills the list.
  t.Getter("kitchenModels", [](const M& m) { return static_cast<int64_t>(m.kitchenModels.size()); })
      .Field("levelManager", &M::levelManager)
      .Op("InitializeModels", &M::InitializeModels)
      .Op("ActivePlayerProbe", &M::ActivePlayerProbe)
      .Op("Customer", &M::Customer)
      .Op("IsOneCustomer", &M::IsOneCustomer)
      .Op("CustomerCount", &M::CustomerCount);
}

LevelManager* GameModels::Levels() {
  // The manager is cached once found. Until GameManager exists this returns null and the next call
  // tries again, so callers must check the result.
  if (!levelManager)
    if (GameManager* manager = GameManager::Instance()) levelManager = manager->levelManager.get();
  return levelManager.get();
}

void GameModels::Start() {
  Levels();
}

engine::GameObject* GameModels::CurrentDish() {
  LevelManager* levels = Levels();
  LevelManager::Level* level = levels ? levels->CurrentRecord() : nullptr;
  // No level, a negative currentProbe or one past the end all mean "no dish". With three items,
  // only 0, 1 and 2 reach the lookup below, and an empty slot there gives null too.
  if (!level || level->currentProbe < 0 ||
      static_cast<size_t>(level->currentProbe) >= level->probeItems.size())
    return nullptr;
  return level->probeItems[static_cast<size_t>(level->currentProbe)].get();
}

// Without a current level nothing is touched. With a level but no start positions, the models stay
// in place while the hiding, showing and painting still happen.
void GameModels::InitializeModels() {
  LevelManager* levels = Levels();
  LevelManager::Level* level = levels ? levels->CurrentRecord() : nullptr;
  if (!level) return;
  engine::Transform* spots =
      level->initialPositions ? &level->initialPositions->transform() : nullptr;
  if (engine::GameObject* cook = player.get()) {
    // The cook leaves his parent before he is placed. The vehicles are moved further down, and a
    // cook still attached to one would be carried off his spot.
    cook->transform().SetParent(nullptr, true);
    cook->SetActive(false);
    Place(cook, Child(spots, 0));
  }
  GameManager* manager = GameManager::Instance();
  // These calls follow the cook's placement, so whatever they read of his position already belongs
  // to this level.
  if (manager && manager->levelState) manager->levelState->SetPlayer(true, true);
  if (manager && manager->settingManager) manager->settingManager->SetCameraToPlayer();
  // What an interrupted attempt left out goes back: the dish on the counter, the box carried
  // away from the kitchen, the customer holding the last dish.
  for (const engine::Ref<engine::GameObject>& dish : level->probeItems)
    if (dish) dish->SetActive(false);
  // Only the current dish is moved to the counter spot, and it stays inactive like the others.
  Place(CurrentDish(), Child(spots, 1));
  if (playerFoodBox) playerFoodBox->SetActive(false);
  if (foodBox) foodBox->SetActive(true);
  ResetCustomers();
  engine::Transform* vehicleSpots = Child(spots, 2);
  // The limit of 4 is the size of the vehicles array. With only two spots, vehicles 2 and 3 keep
  // their old positions.
  for (int i = 0; vehicleSpots && i < vehicleSpots->childCount() && i < 4; ++i)
    Place(vehicles[static_cast<size_t>(i)].get(), vehicleSpots->GetChild(i));
  Place(foodBox.get(), Child(spots, 3));
  if (clock) {
    Place(clock.get(), Child(spots, 4));
    clock->SetActive(false);
  }
  SetCustomers();
  SetModelTextures();
}

// Goes through every level's group, not just the current one, because the interrupted attempt may
// have been on another level.
void GameModels::ResetCustomers() {
  if (!customers) return;
  engine::Transform& groups = customers->transform();
  for (int g = 0; g < groups.childCount(); ++g)
    for (int i = 0; i < groups.GetChild(g)->childCount(); ++i) {
      engine::GameObject& customer = groups.GetChild(g)->GetChild(i)->gameObject();
      // The first child is the part that gets hidden, so the order of a customer's children
      // matters.
      if (customer.transform().childCount() > 0)
        customer.transform().GetChild(0)->gameObject().SetActive(false);
      if (auto* look = customer.GetComponent<CustomerController>()) look->ResetHeading();
      // Zero weight takes the holding layers out of the pose. A negative index means the animator
      // lacks that layer, and it is skipped.
      if (auto* animator = customer.GetComponent<engine::Animator>())
        for (const char* layer : {"LeftHold", "RightHold"})
          if (int index = animator->GetLayerIndex(layer); index >= 0)
            animator->SetLayerWeight(index, 0);
    }
}

void GameModels::SetCustomers() {
  LevelManager* levels = Levels();
  if (!customers || !levels) return;
  engine::Transform& groups = customers->transform();
  // The group's child index is the level number, so at most one group is active and an
  // out-of-range level hides them all.
  for (int i = 0; i < groups.childCount(); ++i)
    groups.GetChild(i)->gameObject().SetActive(i == levels->CurrentLevel());
}

std::shared_ptr<engine::Texture> GameModels::DishPicture() {
  engine::GameObject* dish = CurrentDish();
  // The burger picture serves a burger, an unknown tag and no dish at all. A recognised tag whose
  // own texture is unset still yields null.
  std::shared_ptr<engine::Texture> chosen = burgerTexture;
  if (dish) {
    if (dish->CompareTag("King Deal"))
      chosen = kingDealTexture;
    else if (dish->CompareTag("Pizza"))
      chosen = pizzaTexture;
    else if (dish->CompareTag("Lasagna"))
      chosen = lasagnaTexture;
    else if (dish->CompareTag("Fish"))
      chosen = fishTexture;
    else if (dish->CompareTag("Steak"))
      chosen = steakTexture;
    else if (dish->CompareTag("Trifle"))
      chosen = trifleTexture;
  }
  return chosen;
}

void GameModels::PaintDishPicture(engine::GameObject& target) {
  std::shared_ptr<engine::Texture> chosen = DishPicture();
  // With no picture to apply, the old one stays on.
  if (!chosen) return;
  std::vector<engine::Renderer*> renderers;
  CollectRenderers(target, renderers);
  for (engine::Renderer* r : renderers) {
    engine::Material* material = r->material();
    // A part without a texture is left plain instead of being given a dish picture.
    if (!material || !material->mainTexture) continue;
    // The comparison ignores case. Smoke textures are never replaced, so they keep their names and
    // this test still recognises them at the next repaint.
    if (Lower(material->mainTexture->name).find("smoke") != std::string::npos) continue;
    material->mainTexture = chosen;
  }
}

void GameModels::SetModelTextures() {
  std::vector<engine::GameObject*> targets{foodBox.get(), playerFoodBox.get()};
  // Empty vehicle slots go in as null and are skipped by the loop below.
  for (auto& v : vehicles) targets.push_back(v.get());
  for (engine::GameObject* target : targets)
    if (target) PaintDishPicture(*target);
}

engine::GameObject* GameModels::LevelCustomers() {
  LevelManager* levels = Levels();
  if (!customers || !levels) return nullptr;
  engine::Transform* group = Child(&customers->transform(), levels->CurrentLevel());
  return group ? &group->gameObject() : nullptr;
}

engine::GameObject* GameModels::Customer() {
  LevelManager* levels = Levels();
  LevelManager::Level* level = levels ? levels->CurrentRecord() : nullptr;
  engine::GameObject* group = LevelCustomers();
  if (!group || !level) return nullptr;
  // customerToDeliver counts within the current level's group, so it starts from 0 in each level.
  engine::Transform* customer = Child(&group->transform(), level->customerToDeliver);
  return customer ? &customer->gameObject() : nullptr;
}

bool GameModels::IsOneCustomer() {
  // False for an empty or missing group, which counts as 0.
  return CustomerCount() == 1;
}

int GameModels::CustomerCount() {
  engine::GameObject* group = LevelCustomers();
  // Counts direct children whether or not they are active.
  return group ? group->transform().childCount() : 0;
}

void GameModels::ActivePlayerProbe(bool status) {
  if (!playerProbes) return;
  engine::GameObject* dish = CurrentDish();
  engine::Transform& props = playerProbes->transform();
  for (int i = 0; i < props.childCount(); ++i) {
    engine::GameObject& prop = props.GetChild(i)->gameObject();
    // Props are matched to the dish by object name, not by tag, so renaming either one breaks the
    // pairing. A false status or no dish hides every prop.
    prop.SetActive(dish && prop.name == dish->name && status);
  }
}

const std::vector<engine::Ref<engine::GameObject>>& GameModels::GetKitchenModels() {
  // Filled on the first call only, so later changes to the four machine references do not reach
  // the list. Unset references stay in it as null entries.
  if (kitchenModels.empty()) kitchenModels = {cheeseMachine, smallOven, bigOven, fridge};
  return kitchenModels;
}

}  // namespace game
