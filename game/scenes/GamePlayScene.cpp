#include "game/scenes/GamePlayScene.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/play/CheckPointTrigger.h"
#include "game/play/GameManager.h"
#include "game/play/HintLine.h"
#include "game/play/LevelManager.h"
#include "game/play/LevelState.h"
#include "game/play/LevelTimer.h"
#include "game/play/TimerPlate.h"
#include "game/play/UIManager.h"
#include "game/progress/GameConstants.h"
#include "game/scenes/GamePlayLevels.h"
#include "game/scenes/MenuSceneKit.h"
#include "game/screens/LevelLoader.h"
#include "game/screens/PanelEffects.h"
#include "game/screens/RewardAdWait.h"
#include "game/screens/ScreenFade.h"
#include "game/screens/SettingsPanel.h"
#include "game/world/AudioManager.h"
#include "game/world/CameraController.h"
#include "game/world/CheckPointMarker.h"
#include "game/world/ControlsLayout.h"
#include "game/world/CustomerController.h"
#include "game/world/DishTextures.h"
#include "game/world/GameModels.h"
#include "game/world/MapSprites.h"
#include "game/world/MapZoom.h"
#include "game/world/PlayerAnimation.h"
#include "game/world/PointerFollow.h"
#include "game/world/PointerLook.h"
#include "game/world/SettingManager.h"
#include "game/world/TallScreenUIScaler.h"
#include "game/world/VehicleController.h"
#include "platform/bikekit/BikeCamera.h"
#include "platform/bikekit/BikeController.h"
#include "platform/carkit/CarCamera.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/DrivePanel.h"
#include "platform/character/PlayerController.h"
#include "platform/engine/animation/Animator.h"
#include "platform/engine/content/Prefab.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/CircleCollider.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "platform/icons/Icons.h"
#include "platform/joystick/Joystick.h"
#include "platform/navigator/MiniMap.h"
#include "platform/navigator/RouteGuide.h"
#include "platform/rig/FreeLookRig.h"

namespace game {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

GameObject* Make(const std::string& name, Transform* parent = nullptr, bool active = true) {
  GameObject* go = engine::Engine::Current().CreateGameObject(name, parent);
  go->SetActive(active);
  return go;
}

void Place(GameObject* go, const GamePlayPlace& at) {
  go->transform().SetPosition(at.position);
  go->transform().SetEulerAngles(at.rotation);
}

// The level's dish among the dish props; the level reader has made sure there is one by the name.
const PrefabRef& DishPrefab(const GamePlayModels& prefabs, const std::string& name) {
  for (size_t i = 0; i < prefabs.dishes.size(); ++i)
    if (name == kGamePlayDishes[i]) return prefabs.dishes[i];
  return prefabs.dishes[0];
}

// What a merged renderer draws with: parts that agree on all of it share a submesh.
struct MergedLook {
  std::shared_ptr<engine::Texture> texture;
  bool flat = true;
  Color emission;
  Vector2 textureScale, textureOffset;
  bool Same(const engine::Material& m) const {
    return texture == m.mainTexture && flat == m.flatShading && emission == m.emission &&
           textureScale == m.mainTextureScale && textureOffset == m.mainTextureOffset;
  }
};

struct MergeSet {
  std::vector<engine::Mesh::Part> parts;
  std::vector<MergedLook> looks;
};

// Merged parts are grouped by the square of the town their origin stands in, so that a camera
// draws the squares it sees instead of the whole town every frame.
constexpr float kMergeCell = 60;

struct MergeKey {
  int shadows, x, z;
  auto operator<=>(const MergeKey&) const = default;
};

void CollectStatic(GameObject& go, const engine::Matrix4x4& parentMatrix,
                   std::map<MergeKey, MergeSet>& sets) {
  if (!go.activeSelf()) return;
  const Transform& t = go.transform();
  const engine::Matrix4x4 matrix =
      parentMatrix * engine::Matrix4x4::TRS(t.localPosition(), t.localRotation(), t.localScale());
  auto* r = go.GetComponent<engine::MeshRenderer>();
  if (r && r->mesh && r->sharedMaterials().size() == 1 && r->sharedMaterials()[0]) {
    const engine::Material& m = *r->sharedMaterials()[0];
    const MergeKey key{r->castShadows ? 1 : 0,
                       static_cast<int>(std::floor(matrix(0, 3) / kMergeCell)),
                       static_cast<int>(std::floor(matrix(2, 3) / kMergeCell))};
    MergeSet& set = sets[key];
    size_t look = 0;
    while (look < set.looks.size() && !set.looks[look].Same(m)) ++look;
    if (look == set.looks.size())
      set.looks.push_back(
          {m.mainTexture, m.flatShading, m.emission, m.mainTextureScale, m.mainTextureOffset});
    set.parts.push_back({r->mesh, matrix, m.color, static_cast<int>(look)});
    r->SetEnabled(false);
  }
  for (int i = 0; i < t.childCount(); ++i) CollectStatic(t.GetChild(i)->gameObject(), matrix, sets);
}

// The town's static models are drawn as merged meshes, one per square and shadow switch with a
// submesh per look, instead of some two thousand renderers; each part keeps its object, its name
// and its collider, only its own drawing is off.
void MergeStatic(GameObject& holder) {
  std::map<MergeKey, MergeSet> sets;
  const Transform& t = holder.transform();
  for (int i = 0; i < t.childCount(); ++i)
    CollectStatic(t.GetChild(i)->gameObject(), engine::Matrix4x4::identity(), sets);
  for (const auto& [key, set] : sets) {
    if (set.parts.empty()) continue;
    GameObject* merged = Make(
        fmt::format("{}{} {},{}", holder.name, key.shadows ? "Merged" : "MergedFlat", key.x, key.z),
        &holder.transform());
    auto* r = merged->AddComponent<engine::MeshRenderer>();
    r->mesh = std::make_shared<engine::Mesh>(engine::Mesh::Merge(set.parts, merged->name));
    r->castShadows = key.shadows == 1;
    std::vector<std::shared_ptr<engine::Material>> materials;
    for (const MergedLook& look : set.looks) {
      auto m = std::make_shared<engine::Material>(merged->name);
      m->mainTexture = look.texture;
      m->flatShading = look.flat;
      m->emission = look.emission;
      m->mainTextureScale = look.textureScale;
      m->mainTextureOffset = look.textureOffset;
      materials.push_back(std::move(m));
    }
    r->SetSharedMaterials(std::move(materials));
  }
}

void BuildTown(const GamePlayTown& town, Transform& world) {
  GameObject* root = Make("Town", &world);
  town.ground->Instantiate(&root->transform());
  GameObject* surfaces = Make("Surfaces", &root->transform());
  for (const PrefabRef& p : town.surfaces) p->Instantiate(&surfaces->transform());
  GameObject* buildings = Make("Buildings", &root->transform());
  for (const PrefabRef& p : town.buildings) p->Instantiate(&buildings->transform());
  GameObject* props = Make("Props", &root->transform());
  for (const PrefabRef& p : town.props) p->Instantiate(&props->transform());
  for (GameObject* holder : {surfaces, buildings, props}) MergeStatic(*holder);
}

// --- interface ---

engine::RectTransform* Rect(Transform& parent, const std::string& name, Vector2 position,
                            Vector2 size, bool active = true) {
  GameObject* go = Make(name, &parent, active);
  auto* rt = go->AddComponent<engine::RectTransform>();
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(position);
  return rt;
}

GameObject* Panel(Transform& parent, const std::string& name, Vector2 size, Color color,
                  bool active = false) {
  engine::RectTransform* rt = Rect(parent, name, {0, 0}, size, active);
  auto* image = rt->gameObject().AddComponent<engine::Image>();
  image->SetColor(color);
  image->SetCornerRadius(36);
  return &rt->gameObject();
}

// A coin: the icon set's, in its own colours.
GameObject* Coin(Transform& parent, const std::string& name, Vector2 position, float size = 70) {
  engine::Image* coin =
      icons::Add(parent, icons::kCoin, size, Color::white(), position.x, position.y);
  coin->gameObject().name = name;
  return &coin->gameObject();
}

// A panel of the play scene: the menus' dialog (a shade that dims the level and takes its
// touches, a card) raised or lowered by y, with a band of colour behind its title; the HUD's
// buttons hide while it is open.
GameObject* Card(Transform& canvas, const std::string& name, Vector2 size, float y, Color card,
                 Color band, const std::string& title,
                 const std::vector<engine::Ref<GameObject>>& hud) {
  GameObject* dialog = MenuSceneKit::Dialog(canvas, name, size);
  dialog->GetComponent<engine::RectTransform>()->SetAnchoredPosition({0, y});
  if (engine::Transform* face = dialog->transform().Find("Card"))
    face->gameObject().GetComponent<engine::Image>()->SetColor(card);
  engine::RectTransform* strip =
      MenuSceneKit::Rect(dialog->transform(), "Band", {0, size.y / 2 - 70}, {size.x, 140});
  auto* image = strip->gameObject().AddComponent<engine::Image>();
  image->SetColor(band);
  image->SetCornerRadius(24);
  image->SetRaycastTarget(false);
  MenuSceneKit::Heading(dialog->transform(), "Title", title, {0, size.y / 2 - 70},
                        {size.x - 80, 110}, 64)
      ->SetColor(Color::Hex(0xfffaf0));
  dialog->AddComponent<HudCover>()->hidden = hud;
  return dialog;
}

engine::Button* Iconed(engine::Button* button, std::string_view icon) {
  MenuSceneKit::WithIcon(*button, icon);
  return button;
}

engine::Text* Label(Transform& parent, const std::string& name, const std::string& text,
                    Vector2 position, Vector2 size, int fontSize = 44) {
  engine::RectTransform* rt = Rect(parent, name, position, size);
  auto* label = rt->gameObject().AddComponent<engine::Text>(text);
  label->SetFontSize(fontSize);
  label->SetColor(Color::Hex(0x3b2a20));
  return label;
}

// Holds a widget to a corner of its parent (anchor 0 or 1 on each axis) at `offset` from it, so it
// stays in the corner on screens wider or taller than the layout's.
void ToCorner(engine::RectTransform& rt, Vector2 corner, Vector2 offset) {
  rt.SetAnchors(corner, corner);
  rt.SetPivot(corner);
  rt.SetAnchoredPosition(offset);
}

// A button of the play scene's look, with nothing bound to it yet.
engine::Button* PlainButton(Transform& parent, const std::string& name, const std::string& caption,
                            Vector2 position) {
  engine::RectTransform* rt = Rect(parent, name, position, {360, 120});
  auto* image = rt->gameObject().AddComponent<engine::Image>();
  image->SetColor(Color::Hex(0xf4a259));
  image->SetCornerRadius(24);
  auto* button = rt->gameObject().AddComponent<engine::Button>();
  MenuSceneKit::Heading(rt->transform(), "Text", caption, {0, 0}, {340, 100}, 40);
  return button;
}

engine::Button* ButtonTo(Transform& parent, const std::string& name, const std::string& caption,
                         Vector2 position, engine::Component* target, const std::string& op,
                         std::vector<std::string> args = {}) {
  engine::Button* button = PlainButton(parent, name, caption, position);
  button->onClick.AddBinding(target, op, std::move(args));
  return button;
}

// The player's balance on a panel: a coin, and the count beside it.
engine::Text* Balance(Transform& panel, float y) {
  Coin(panel, "BalanceCoin", {-70, y}, 64);
  engine::Text* count = Label(panel, "Coins", "0", {90, y}, {200, 90});
  count->SetFontStyle(engine::Text::FontStyle::Bold);
  count->SetAlignment(engine::Text::Alignment::MiddleLeft);
  return count;
}

// A coin row of the level-complete panel: title, coin and count, hidden until the count-up.
void CoinRow(Transform& panel, const std::string& name, float y, engine::Ref<GameObject>& title,
             engine::Ref<GameObject>& coin, engine::Ref<engine::Text>& count) {
  engine::Text* t = Label(panel, name + "Title", name, {-220, y}, {360, 80});
  t->gameObject().SetActive(false);
  title = &t->gameObject();
  coin = Coin(panel, name + "Coin", {40, y});
  engine::Text* n = Label(panel, name + "Count", "0", {200, y}, {240, 80});
  n->gameObject().SetActive(false);
  count = n;
}

// A sprite on the mini-map, drawn but never touched.
engine::RectTransform* MapIcon(engine::RectTransform& layer, const std::string& name,
                               const char* sprite, Vector2 size, Vector2 pivot) {
  GameObject* go = Make(name, &layer.transform());
  auto* rt = go->AddComponent<engine::RectTransform>();
  rt->SetSizeDelta(size);
  rt->SetPivot(pivot);
  auto* image = go->AddComponent<engine::Image>();
  image->SetSprite(sprite);
  image->SetRaycastTarget(false);
  return rt;
}

// The buildings' footprints for the mini-map, from the solid box each one stands in.
std::vector<navigator::MiniMap::Block> TownBlocks(GameObject& world) {
  std::vector<navigator::MiniMap::Block> blocks;
  Transform* buildings = world.transform().Find("Town/Buildings");
  if (!buildings) return blocks;
  for (int i = 0; i < buildings->childCount(); ++i) {
    Transform* b = buildings->GetChild(i);
    const auto* box = b->gameObject().GetComponent<engine::BoxCollider>();
    if (!box) continue;
    const Vector3 size = Vector3::Scale(box->size(), b->lossyScale());
    blocks.push_back({b->TransformPoint(box->center()),
                      {std::fabs(size.x), std::fabs(size.z)},
                      b->eulerAngles().y});
  }
  return blocks;
}

}  // namespace

void BuildGamePlayScene(engine::Scene&) {
  // Parts name the game's textures, so they are in the library before any content is read.
  RegisterGameTextures();
  RegisterMapSprites();
  std::string error;
  std::optional<std::vector<GamePlayLevel>> content = LoadGamePlayLevels(&error);
  if (!content) {
    MenuSceneKit::ContentError(GameConstants::GAME_SCENE, error);
    return;
  }
  std::optional<GamePlayWorld> worldContent = LoadGamePlayWorld(&error);
  if (!worldContent) {
    MenuSceneKit::ContentError(GameConstants::GAME_SCENE, error);
    return;
  }
  const std::vector<GamePlayLevel>& levelData = *content;
  const GamePlayTown& town = worldContent->town;
  const GamePlayKitchen& kitchenData = worldContent->kitchen;
  const GamePlayModels& prefabs = worldContent->models;
  engine::Engine& engine = engine::Engine::Current();
  engine::Engine::ConstructionScope scope(engine);

  // Music holder: the boot scene brings one; a copy here removes itself when one is kept.
  AudioManager::Make();

  GameObject* managerObject = Make("GameManager");
  auto* manager = managerObject->AddComponent<GameManager>();

  // Light, fog and the town.
  GameObject* sun = Make("Sun");
  sun->AddComponent<engine::Light>()->intensity = town.lightIntensity;
  sun->transform().SetEulerAngles(town.lightRotation);
  if (auto* render = engine.FindSystem<engine::RenderSystem>()) {
    render->environment.ambient = town.ambient;
    render->environment.fog = true;
    render->environment.fogColor = town.fogColor;
    render->environment.fogStart = town.fogStart;
    render->environment.fogEnd = town.fogEnd;
  }
  GameObject* world = Make("World");
  BuildTown(town, world->transform());
  GameObject* kitchen = Make("Kitchen", &world->transform());
  Place(kitchen, town.restaurant);
  for (const PrefabRef& part : kitchenData.parts) part->Instantiate(&kitchen->transform());
  // A model made in the kitchen's frame, then handed to its holder where it stands.
  auto inKitchen = [&kitchen](const PrefabRef& prefab, Transform* holder) {
    GameObject* go = prefab->Instantiate(&kitchen->transform());
    if (holder) go->transform().SetParent(holder, true);
    return go;
  };

  // Cameras.
  GameObject* mainCamera = Make("Main Camera");
  mainCamera->tag = "MainCamera";
  mainCamera->AddComponent<engine::Camera>();
  mainCamera->AddComponent<bikekit::BikeCamera>()->SetEnabled(false);
  GameObject* carCameraObject = Make("CarCamera", nullptr, false);
  carCameraObject->AddComponent<engine::Camera>();
  carCameraObject->AddComponent<carkit::CarCamera>();
  GameObject* playerCamera = Make("PlayerCamera");
  auto* rig = playerCamera->AddComponent<rig::FreeLookRig>();
  rig->driven = &mainCamera->transform();
  GameObject* clockCamera = Make("ClockCamera", nullptr, false);
  clockCamera->transform().SetPosition(
      kitchen->transform().TransformPoint(kitchenData.clockCamera));
  clockCamera->AddComponent<engine::Camera>()->depth = 1;

  // The cook.
  GameObject* cook = prefabs.cook->Instantiate();
  cook->AddComponent<engine::Animator>()->SetController(prefabs.cookMoves);
  cook->transform().SetPosition(
      kitchen->transform().TransformPoint(kitchenData.cookStart.position));
  cook->transform().SetEulerAngles(kitchenData.cookStart.rotation);
  rig->follow = &cook->transform();
  // Behind the cook on the middle orbit, and there from the first frame rather than once the rig
  // has run, so nothing is drawn from where the camera was made.
  rig->SetHorizontalValue(kitchenData.cookStart.rotation.y + 180);
  rig->SetVerticalValue(0.5f);
  mainCamera->transform().SetPosition(rig->PlacedPosition());
  mainCamera->transform().LookAt(rig->LookPoint());
  auto* look = mainCamera->AddComponent<CameraController>();
  look->freeLookRig = rig;
  look->target = &cook->transform();
  auto* player = cook->AddComponent<character::PlayerController>();
  // The walking camera swings round behind the cook by itself; a held push keeps its way.
  engine::Ref<rig::FreeLookRig> swinging = rig;
  player->cameraTurnedItself = [swinging] { return swinging ? swinging->recentredDegrees() : 0; };
  player->pointer = cook->transform().Find("Pointer");
  // Smaller than the vehicles': the walking camera is near.
  PointerLook::Attach(*player->pointer, 0.55f);
  // The arrow over the cook's head is not drawn by a camera a wall has pulled in right over it.
  for (auto* r : player->pointer->gameObject().GetComponentsInChildren<engine::MeshRenderer>(true))
    r->hideWithin = 3.0f;

  // Models.
  GameObject* modelsObject = Make("GameModels");
  auto* models = modelsObject->AddComponent<GameModels>();
  Transform* m = &modelsObject->transform();
  models->player = cook;
  models->playerProbes = &cook->transform().Find("PlayerProbes")->gameObject();
  models->playerFoodBox = &cook->transform().Find("PlayerFoodBox")->gameObject();
  models->foodBox = inKitchen(kitchenData.foodBox, m);
  models->clock = inKitchen(kitchenData.clock, m);
  // Already facing the clock, so turning to it before moving to its spot keeps it framed.
  clockCamera->transform().LookAt(models->clock->transform().position());
  std::vector<GameObject*> machines;
  for (const PrefabRef& machine : kitchenData.machines)
    machines.push_back(machine->Instantiate(&kitchen->transform()));
  models->cheeseMachine = machines[0];
  models->smallOven = machines[1];
  models->bigOven = machines[2];
  models->fridge = machines[3];
  auto dishPicture = [](size_t i) { return engine::TextureLibrary::Find(kDishTextureNames[i]); };
  models->burgerTexture = dishPicture(0);
  models->kingDealTexture = dishPicture(1);
  models->pizzaTexture = dishPicture(2);
  models->lasagnaTexture = dishPicture(3);
  models->fishTexture = dishPicture(4);
  models->steakTexture = dishPicture(5);
  models->trifleTexture = dishPicture(6);

  // Vehicles, in the order of the stored choice.
  GameObject* holder = Make("Vehicles");
  auto* vehicles = holder->AddComponent<VehicleController>();
  for (size_t i = 0; i < prefabs.vehicles.size(); ++i) {
    GameObject* v = prefabs.vehicles[i]->Instantiate(&holder->transform());
    if (auto* rb = v->GetComponent<engine::Rigidbody>())
      rb->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    if (i < 2) {
      auto* bike = v->AddComponent<bikekit::BikeController>();
      bike->leanRoot = v->transform().GetChild(0);
      GameObject& rider = v->transform().GetChild(0)->Find("PlayerModel")->gameObject();
      rider.AddComponent<engine::Animator>()->SetController(prefabs.riderMoves);
      rider.AddComponent<PlayerAnimation>()->SetBikeControl(bike);
    } else
      v->AddComponent<carkit::CarController>();
    v->AddComponent<PointerFollow>()->pointer = v->transform().Find("Pointer");
    PointerLook::Attach(*v->transform().Find("Pointer"));
    models->vehicles[i] = v;
  }

  // Customers: one group per level, one child per customer, in delivery order; the four people
  // take turns so that neighbouring orders are not the same face.
  GameObject* customers = Make("Customers");
  models->customers = customers;
  for (size_t n = 0; n < levelData.size(); ++n) {
    GameObject* group = Make("Level" + std::to_string(n + 1), &customers->transform());
    for (size_t k = 0; k < levelData[n].customers.size(); ++k) {
      const PrefabRef& person = prefabs.customers[(n + k) % prefabs.customers.size()];
      GameObject* c = person->Instantiate(&group->transform());
      c->name = "Customer" + std::to_string(k + 1);
      Place(c, levelData[n].customers[k]);
      c->AddComponent<engine::Animator>()->SetController(prefabs.customerMoves);
      c->AddComponent<CustomerController>();
    }
  }

  // The level holder: one child per level with its route, its dish and its start positions.
  GameObject* levelHolder = Make("Levels");
  auto* levels = levelHolder->AddComponent<LevelManager>();
  for (size_t n = 0; n < levelData.size(); ++n) {
    const GamePlayLevel& level = levelData[n];
    GameObject* root = Make("Level" + std::to_string(n + 1), &levelHolder->transform(), false);
    LevelManager::Level record;
    record.name = level.name;
    record.itemType = level.itemType;
    record.levelTime = level.levelTime;
    record.deliveryAmount = level.deliveryAmount;
    GameObject* start = Make("InitialPositions", &root->transform());
    Place(Make("Player", &start->transform()), level.player);
    Place(Make("Dish", &start->transform()), level.dish);
    GameObject* parking = Make("Vehicles", &start->transform());
    for (size_t k = 0; k < level.vehicles.size(); ++k)
      Place(Make("Vehicle" + std::to_string(k + 1), &parking->transform()), level.vehicles[k]);
    Place(Make("FoodBox", &start->transform()), level.foodBox);
    Place(Make("Clock", &start->transform()), level.clock);
    record.initialPositions = start;
    GameObject* dish = DishPrefab(prefabs, level.dishName)->Instantiate(&root->transform());
    dish->name = level.dishName;
    dish->tag = level.dishTag;
    dish->SetActive(false);
    record.probeItems.push_back(dish);
    for (size_t k = 0; k < level.route.size(); ++k) {
      const GamePlayCheckPoint& p = level.route[k];
      GameObject* point = Make("CheckPoint" + std::to_string(k + 1), &root->transform(), false);
      point->transform().SetPosition(p.position);
      auto* volume = point->AddComponent<engine::BoxCollider>();
      volume->SetSize(p.size);
      volume->SetIsTrigger(true);
      point->AddComponent<CheckPointTrigger>();
      point->AddComponent<engine::ParticleSystem>();
      CheckPointMarker::Attach(*point, p.size);
      record.checkPoints.push_back({point, p.state});
    }
    levels->levels.push_back(std::move(record));
  }

  ServeMarker::Create();

  GameObject* settingsObject = Make("SettingManager");
  auto* settings = settingsObject->AddComponent<SettingManager>();
  settings->mainCamera = mainCamera;
  settings->carCameraObject = carCameraObject;
  settings->playerCamera = playerCamera;
  settings->clockCamera = clockCamera;
  auto* flow = Make("LevelState")->AddComponent<LevelState>();
  auto* timer = Make("LevelTimer")->AddComponent<LevelTimer>();

  // The interface.
  GameObject* canvasObject = Make("Canvas");
  canvasObject->AddComponent<engine::RectTransform>();
  canvasObject->AddComponent<engine::CanvasScaler>();
  canvasObject->AddComponent<TallScreenUIScaler>();
  canvasObject->AddComponent<engine::Canvas>();
  Transform& canvas = canvasObject->transform();
  auto* ui = canvasObject->AddComponent<UIManager>();

  GameObject* hud = Make("HUD", &canvas);
  hud->AddComponent<engine::RectTransform>()->Stretch();
  // The timer on its plate, which reads over sky and walls alike and turns urgent at the end.
  // Held to the top edge: placed from the centre, a wide phone's shorter canvas pushed its top
  // off the screen. Close to the edge, so it stays clear of the panels' title bars, which rise
  // on those phones; the beat swells it downwards from there.
  engine::RectTransform* timerPlate = Rect(hud->transform(), "TimerPlate", {}, {330, 116});
  ToCorner(*timerPlate, {0.5f, 1}, {0, -12});
  auto* plateImage = timerPlate->gameObject().AddComponent<engine::Image>();
  plateImage->SetColor(TimerPlate::kCalm);
  plateImage->SetCornerRadius(36);
  plateImage->SetRaycastTarget(false);
  ui->timerTxt = Label(timerPlate->transform(), "Timer", "00:00", {0, 0}, {330, 110}, 80);
  ui->timerTxt->SetFontStyle(engine::Text::FontStyle::Bold);
  ui->timerTxt->SetColor(TimerPlate::kFigures);
  auto* timerLook = timerPlate->gameObject().AddComponent<TimerPlate>();
  timerLook->timer = timer;
  timerLook->plate = plateImage;
  timerLook->figures = ui->timerTxt.get();
  // The hint line at the foot of the screen, between the joystick and the drive panels' two
  // pairs of buttons: under the timer it stood where the arrow over the cook's head rises from
  // a low walking camera and over the rider from the chase cameras.
  engine::RectTransform* hintPlate = Rect(hud->transform(), "HintPlate", {0, -450}, {820, 100});
  hintPlate->SetAnchors({0.5f, 0}, {0.5f, 0});
  hintPlate->SetAnchoredPosition({0, 90});
  auto* hintImage = hintPlate->gameObject().AddComponent<engine::Image>();
  hintImage->SetColor(Color::Hex(0x2b1d14, 0.82f));
  hintImage->SetCornerRadius(32);
  hintImage->SetRaycastTarget(false);
  auto* hint = hud->AddComponent<HintLine>();
  hint->plate = &hintPlate->gameObject();
  hint->line = Label(hintPlate->transform(), "Hint", "", {0, 4}, {800, 80}, 52);
  hint->line->SetColor(Color::Hex(0xffffff));
  engine::RectTransform* cookingBar =
      Rect(hintPlate->transform(), "CookingBar", {0, -36}, {700, 12});
  auto* barImage = cookingBar->gameObject().AddComponent<engine::Image>(Color::Hex(0xffc93c));
  barImage->SetType(engine::Image::Type::Filled);
  barImage->SetFillMethod(engine::Image::FillMethod::Horizontal);
  barImage->SetCornerRadius(6);
  barImage->SetRaycastTarget(false);
  hint->cookingBar = barImage;
  hintPlate->gameObject().SetActive(false);
  engine::Button* pauseButton = Iconed(
      ButtonTo(hud->transform(), "PauseButton", "", {}, manager, "PauseGame"), icons::kPause);
  pauseButton->GetComponent<engine::RectTransform>()->SetSizeDelta({130, 130});
  pauseButton->GetComponent<engine::Image>()->SetCornerRadius(65);
  ToCorner(*pauseButton->gameObject().GetComponent<engine::RectTransform>(), {0, 1}, {40, -30});
  // The thumb controls stand in a holder of their own, which the panels hide. Three switches,
  // each with one owner: the holder is the panels', each control panel the control mode's, the
  // joystick the clock close-up's. A mode change under a panel, or a panel closing during the
  // close-up, then leaves the others' choices as they were.
  GameObject* thumbs = Make("Controls", &canvas);
  thumbs->AddComponent<engine::RectTransform>()->Stretch();
  GameObject* playerControls = Make("PlayerControls", &thumbs->transform());
  playerControls->AddComponent<engine::RectTransform>()->Stretch();
  player->joystick = joystick::Joystick::Create(playerControls->transform(), {260, 260});
  ui->playerControlPanel = playerControls;
  ui->bikeControlPanel = carkit::DrivePanel::Create(thumbs->transform(), "BikeControls");
  ui->bikeControlPanel->SetActive(false);
  ui->carControlPanel = carkit::DrivePanel::Create(thumbs->transform(), "CarControls");
  ui->carControlPanel->SetActive(false);
  // The panels' buttons drive the vehicles: the bikes' panel the two motorbikes, the other the
  // vans.
  for (const engine::Ref<GameObject>& vehicle : models->vehicles) {
    if (auto* bike = vehicle->GetComponent<bikekit::BikeController>())
      bike->input.BindPanel(*ui->bikeControlPanel);
    if (auto* van = vehicle->GetComponent<carkit::CarController>())
      van->input.BindPanel(*ui->carControlPanel);
  }
  navigator::MiniMap* map = navigator::MiniMap::Create(canvas, 360);
  map->roads = town.roads;
  map->roadMetres = town.roadWidth;
  map->roadColour = Color::Hex(0xf4efe6, 0.9f);
  // Heading up, so that left on the map is left of the cook or the handlebars.
  map->rotateWithMarker = true;
  map->blocks = TownBlocks(*world);
  map->MakeLayers();
  ui->map = map;
  auto* zoom = map->gameObject().AddComponent<MapZoom>();
  zoom->map = map;
  if (auto* icon = map->markerIcon.get()) {
    icon->SetSizeDelta({44, 44});
    auto* image = icon->gameObject().GetComponent<engine::Image>();
    image->SetSprite(kMapPointerSprite);
    image->SetColor(Color::white());
    image->SetCornerRadius(0);
  }
  map->landmarks.push_back(
      {town.restaurant.position,
       MapIcon(*map->landmarkLayer, "Restaurant", kMapRestaurantSprite, {40, 40}, {0.5f, 0.5f})});
  auto* guide = map->gameObject().AddComponent<navigator::RouteGuide>();
  guide->map = map;
  guide->roads = town.roads;
  guide->lineWidth = 12;
  // Inside the kitchen and at the customer's door the way is straight there, not by the roads.
  guide->directWithin = 25;
  guide->edgeWidth = 6;
  guide->targetPin = MapIcon(*map->landmarkLayer, "TargetPin", kMapPinSprite, {46, 46}, {0.5f, 0});
  ui->navigator = guide;

  // The HUD's own buttons and the thumb controls, hidden under every panel: its shade takes
  // their touches, and dimmed they would still read as usable.
  const std::vector<engine::Ref<GameObject>> hudButtons = {&pauseButton->gameObject(), thumbs};
  const Color kCardCream = Color::Hex(0xfff3e0), kBandBrown = Color::Hex(0x8a4b2a);
  GameObject* alert = Card(canvas, "AlertPanel", {1100, 640}, -20, kCardCream, kBandBrown,
                           "Level Objective", hudButtons);
  ui->alertPanel = alert;
  ui->alertTitleTxt = alert->transform().Find("Title")->gameObject().GetComponent<engine::Text>();
  ui->alertDescriptionTxt = Label(alert->transform(), "Message", "", {0, 20}, {1000, 300});
  Iconed(
      ButtonTo(alert->transform(), "OkButton", "OK", {0, -230}, manager, "DismissDescriptionPanel"),
      icons::kTick);

  GameObject* pause =
      Card(canvas, "PausePanel", {900, 860}, -40, kCardCream, kBandBrown, "Paused", hudButtons);
  ui->pausePanel = pause;
  ui->pauseCoinTxt = Balance(pause->transform(), 220);
  Iconed(ButtonTo(pause->transform(), "ResumeButton", "Resume", {0, 100}, manager, "ResumeGame"),
         icons::kPlay);
  Iconed(ButtonTo(pause->transform(), "RestartButton", "Restart", {0, -40}, manager, "StartLevel",
                  {"false"}),
         icons::kRestart);
  Iconed(ButtonTo(pause->transform(), "MenuButton", "Menu", {0, -180}, manager, "OpenScene",
                  {GameConstants::MENU_SCENE}),
         icons::kHome);
  Iconed(ButtonTo(pause->transform(), "QuitButton", "Quit", {0, -320}, manager, "ExitGame"),
         icons::kClose);
  engine::Button* gear = MenuSceneKit::SettingsButton(pause->transform(), {370, 360});

  // A failure reads as one: a red band, a pale red card and a sadder sound.
  GameObject* failed = Card(canvas, "LevelFailedPanel", {900, 700}, -20, Color::Hex(0xfde8e8),
                            Color::Hex(0xb3261e), "Time's up", hudButtons);
  ui->levelFailedPanel = failed;
  ui->failCoinTxt = Balance(failed->transform(), 130);
  Iconed(ButtonTo(failed->transform(), "ReviveButton", "Revive", {0, -20}, manager, "ContinueGame"),
         icons::kVideo);
  Iconed(ButtonTo(failed->transform(), "RestartButton", "Restart", {0, -170}, manager, "StartLevel",
                  {"false"}),
         icons::kRestart);

  GameObject* complete = Card(canvas, "LevelCompletePanel", {1000, 900}, -60, Color::Hex(0xeef8ee),
                              Color::Hex(0x2e7d32), "Delivered!", hudButtons);
  ui->levelCompletePanel = complete;
  Transform& c = complete->transform();
  ui->completeCoinTxt = Balance(c, 250);
  CoinRow(c, "Earned", 120, ui->completeEarnedCoinTitle, ui->completeEarnedCoin,
          ui->completeEarnedCoinTxt);
  CoinRow(c, "Bonus", 20, ui->completeBonusCoinTitle, ui->completeBonusCoin,
          ui->completeBonusCoinTxt);
  CoinRow(c, "Total", -80, ui->completeTotalCoinTitle, ui->completeTotalCoin,
          ui->completeTotalCoinTxt);
  ui->completeEarnedCoin->SetActive(false);
  ui->completeBonusCoin->SetActive(false);
  ui->completeTotalCoin->SetActive(false);
  Iconed(ButtonTo(c, "NextButton", "Next", {220, -320}, manager, "NextLevel"), icons::kNext);
  Iconed(ButtonTo(c, "ReplayButton", "Replay", {-220, -320}, manager, "StartLevel", {"true"}),
         icons::kRestart);
  // Last, so the burst flies over the card and its rows.
  complete->AddComponent<Celebration>();

  GameObject* gameComplete =
      Card(canvas, "GameCompletePanel", {1000, 700}, -20, Color::Hex(0xeef8ee),
           Color::Hex(0x2e7d32), "Every order delivered!", hudButtons);
  ui->gameCompletePanel = gameComplete;
  gameComplete->AddComponent<Celebration>();
  Iconed(ButtonTo(gameComplete->transform(), "ReplayButton", "Replay", {-220, -150}, manager,
                  "StartLevel", {"true"}),
         icons::kRestart);
  Iconed(ButtonTo(gameComplete->transform(), "MenuButton", "Menu", {220, -150}, manager,
                  "OpenScene", {GameConstants::MENU_SCENE}),
         icons::kHome);

  // The menus' own offer, close button included: a close only hides it, with no event and no ad.
  GameObject* earn = MenuSceneKit::EarnCoinPanel(canvas, manager, "AddRewardedCoin", "");
  ui->earnCoinPanel = earn;

  // The earn-coins button of the HUD opens that panel; no operation of the controller does.
  engine::Button* openEarn =
      Iconed(PlainButton(hud->transform(), "EarnCoinsButton", "+50", {}), icons::kCoin);
  openEarn->GetComponent<engine::RectTransform>()->SetSizeDelta({220, 110});
  ToCorner(*openEarn->gameObject().GetComponent<engine::RectTransform>(), {0, 1}, {40, -170});
  // The offer covers the level as the other panels do.
  earn->AddComponent<HudCover>()->hidden = hudButtons;
  for (GameObject* panel : {alert, pause, failed, complete, gameComplete, earn})
    panel->GetComponent<HudCover>()->hidden.push_back(&openEarn->gameObject());
  engine::Ref<GameObject> earnPanel = earn;
  openEarn->onClick.Add(earn, "open", [earnPanel] {
    if (earnPanel) earnPanel->SetActive(true);
  });

  // The timer on its plate over every panel and its shade, so a panel never hides it; under the
  // cover.
  GameObject* timerLayer = Make("TimerLayer", &canvas);
  timerLayer->AddComponent<engine::RectTransform>()->Stretch();
  timerPlate->transform().SetParent(&timerLayer->transform(), false);

  // The loading cover fills the whole screen, whatever its shape.
  GameObject* loaderObject = Panel(canvas, "LevelLoader", {1920, 1080}, Color::Hex(0xf6e3c8));
  loaderObject->GetComponent<engine::RectTransform>()->Stretch();
  loaderObject->GetComponent<engine::Image>()->SetCornerRadius(0);
  auto* loader = loaderObject->AddComponent<LevelLoader>();
  loaderObject->AddComponent<FadeIn>();
  zoom->cover = loaderObject;
  Transform& l = loaderObject->transform();
  loader->heading =
      &MenuSceneKit::Heading(l, "Heading", "Kitchen Courier", {0, 250}, {1200, 140}, 90)
           ->gameObject();
  loader->gameLoading = &Label(l, "Loading", "Loading...", {0, 0}, {800, 100})->gameObject();
  loader->gameLoadingBottom = Make("Bottom", &l);
  GameObject* order = Make("OrderPanel", &l);
  order->AddComponent<engine::RectTransform>();
  loader->levelObjectivePanel = order;
  loader->levelTxt =
      MenuSceneKit::Heading(order->transform(), "Level", "", {0, 250}, {600, 100}, 64);
  loader->levelObjectiveTxt = Label(order->transform(), "Objective", "", {0, 100}, {1400, 160});
  loader->levelAmountTxt = Label(order->transform(), "Amount", "", {0, -40}, {600, 90});
  engine::RectTransform* bar = Rect(l, "Progress", {0, -380}, {1200, 40});
  loader->loadingSlider = bar->gameObject().AddComponent<engine::Slider>();
  loader->loadingSlider->SetRange(0, 5);

  // The wait dialog the menus use, with its shade and its round cross.
  RewardAdWait* dialog = MenuSceneKit::AdWait(canvas);
  auto* waitCover = dialog->gameObject().AddComponent<HudCover>();
  waitCover->hidden = hudButtons;
  waitCover->hidden.push_back(&openEarn->gameObject());

  // Over the pause panel that opens it.
  SettingsPanel* settingsPanel = MenuSceneKit::Settings(canvas);
  MenuSceneKit::ShowOnClick(*gear, &settingsPanel->gameObject(), true);
  manager->backClosesPanels = {&settingsPanel->gameObject(), earn};
  // The thumb controls, on the side the player's hand asks for.
  auto* layout = canvasObject->AddComponent<ControlsLayout>();
  layout->controls.push_back(player->joystick->GetComponent<engine::RectTransform>());
  for (GameObject* panel : {ui->bikeControlPanel.get(), ui->carControlPanel.get()})
    for (int i = 0; i < panel->transform().childCount(); ++i)
      layout->controls.push_back(
          panel->transform().GetChild(i)->gameObject().GetComponent<engine::RectTransform>());

  manager->uiManager = ui;
  manager->levelManager = levels;
  manager->settingManager = settings;
  manager->levelState = flow;
  manager->playerController = player;
  manager->vehicleController = vehicles;
  manager->gameModels = models;
  manager->levelTimer = timer;
  manager->levelLoader = loader;
  manager->loadAds = dialog;
}

}  // namespace game
