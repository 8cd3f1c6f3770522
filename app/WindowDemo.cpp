/*
 * Registers a scene whose objects are all made in code. When the scene is built, Build sets the
 * ambient light and fog, then adds the camera, sun and solids, and last the canvas with its panel
 * and button, leaving the repeated steps to small helpers. A click on the button reaches the
 * counter component through a binding by name; the counter raises its count, rewrites the button's
 * text and plays a clip synthesised during the build.
 */
#include "app/WindowDemo.h"

#include <fmt/format.h>

#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/audio/Synth.h"

namespace app {

using namespace engine;

// The count goes up before the text is made, so the first click turns "Clicks: 0" into "Clicks:
// 1". Label and sound are each checked, so a counter without them still counts.
void WindowDemoCounter::Click() {
  ++clicks;
  if (label) label->SetText(fmt::format("Clicks: {}", clicks));
  if (clickSound) clickSound->Play();
}

// The name given to Op is the string Build binds the button to, so renaming it means changing
// both.
void WindowDemoCounter::Describe(TypeBuilder<WindowDemoCounter>& t) {
  t.Field("clicks", &WindowDemoCounter::clicks)
      .Field("label", &WindowDemoCounter::label)
      .Op("Click", &WindowDemoCounter::Click);
}

namespace {

// A short falling blip, soft at both ends so it does not pop.
std::shared_ptr<const AudioClip> ClickClip() {
  std::vector<float> s = Synth::Sweep(1400, 700, 0.07f, Synth::Waveform::Triangle, 0.6f);
  // Works on the samples in place, so it has to come before they are moved into the clip.
  Synth::ApplyEnvelope(s, {0.002f, 0.03f, 0.4f, 0.03f});
  return AudioClip::Create("Click", std::move(s));
}

// Size comes from the transform's scale, not the mesh, because a primitive mesh is shared: the pot
// and the trunk use the same cylinder. The material is made anew for each object.
GameObject* Solid(Engine& e, const char* name, std::shared_ptr<const Mesh> mesh, Color color,
                  Vector3 position, Vector3 scale, float yaw = 0) {
  GameObject* go = e.CreateGameObject(name);
  go->transform().SetPosition(position);
  go->transform().SetLocalScale(scale);
  go->transform().SetRotation(Quaternion::Euler(0, yaw, 0));
  auto* r = go->AddComponent<MeshRenderer>();
  r->mesh = std::move(mesh);
  r->SetSharedMaterial(std::make_shared<Material>(name, color));
  return go;
}

// One anchor serves as both anchors and as the pivot, so position is the offset between the same
// point of the parent and of the object. With {0, 1} and {24, -24} the panel's top left corner
// sits 24 units right of and 24 below the canvas's.
RectTransform* UiObject(Engine& e, const char* name, Transform* parent, Vector2 anchor,
                        Vector2 position, Vector2 size) {
  GameObject* go = e.CreateGameObject(name, parent);
  auto* rt = go->AddComponent<RectTransform>();
  rt->SetAnchors(anchor, anchor);
  rt->SetPivot(anchor);
  rt->SetAnchoredPosition(position);
  rt->SetSize(size);
  return rt;
}

// The rectangle fills the parent, so the alignment alone decides where the text sits; that is how
// the title and the hint share one inset.
Text* Label(Engine& e, const char* name, Transform* parent, std::string text, int size, Color color,
            Text::Alignment alignment) {
  GameObject* go = e.CreateGameObject(name, parent);
  go->AddComponent<RectTransform>()->Stretch();
  auto* t = go->AddComponent<Text>(std::move(text));
  t->SetFontSize(size);
  t->SetColor(color);
  t->SetAlignment(alignment);
  return t;
}

void Build(Scene&) {
  Engine& e = Engine::Current();
  Engine::ConstructionScope scope(e);

  RenderSystem& rs = e.System<RenderSystem>();
  rs.environment.ambient = Color::Hex(0x8c7f74);
  rs.environment.fog = true;
  rs.environment.fogColor = Color::Hex(0xf6e3c8);
  // The box is about 8 units from the camera and the tree about 10, so both stand well in front of
  // where the fog begins.
  rs.environment.fogStart = 18;
  rs.environment.fogEnd = 45;

  GameObject* cam = e.CreateGameObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform().SetPosition({0, 3.4f, -7});
  // Aims from where the camera stands now, so the position has to be set first.
  cam->transform().LookAt({0, 0.7f, 0});
  cam->AddComponent<Camera>()->fieldOfView = 55;

  GameObject* sun = e.CreateGameObject("Sun");
  sun->transform().SetRotation(Quaternion::Euler(48, -35, 0));
  auto* light = sun->AddComponent<Light>();
  light->intensity = 0.85f;

  Solid(e, "Ground", std::make_shared<const Mesh>(Mesh::Plane(80, 80)), Color::Hex(0x9ccc65), {},
        Vector3::one());
  Solid(e, "Box", Mesh::Shared(Mesh::Primitive::Box), Color::Hex(0xf08a3c), {0, 0.8f, 0},
        {1.6f, 1.6f, 1.6f}, 30);
  Solid(e, "Pot", Mesh::Shared(Mesh::Primitive::Cylinder), Color::Hex(0xe25b45),
        {-2.6f, 0.45f, 1.2f}, {0.9f, 0.45f, 0.9f});
  Solid(e, "Tree", Mesh::Shared(Mesh::Primitive::Cone), Color::Hex(0x4caf6a), {2.8f, 1.2f, 2.5f},
        {1.6f, 2.4f, 1.6f});
  Solid(e, "Trunk", Mesh::Shared(Mesh::Primitive::Cylinder), Color::Hex(0x8d5a3b),
        {2.8f, 0.1f, 2.5f}, {0.35f, 0.1f, 0.35f});

  GameObject* canvasObject = e.CreateGameObject("Canvas");
  canvasObject->AddComponent<Canvas>();
  auto* scaler = canvasObject->AddComponent<CanvasScaler>();
  scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution({1280, 720});
  // Weighs width and height equally. At 2560x1440 both are twice the reference, so the interface
  // is drawn at double size.
  scaler->SetMatchWidthOrHeight(0.5f);
  Transform* root = &canvasObject->transform();

  RectTransform* panel = UiObject(e, "Panel", root, {0, 1}, {24, -24}, {380, 132});
  auto* panelImage = panel->gameObject().AddComponent<Image>(Color::Hex(0xfff4e0, 0.94f));
  panelImage->SetCornerRadius(22);
  // Keeps the text off the panel's edges: 22 units on the left, 380 - 22 - 340 = 18 on the right,
  // and 16 above and below.
  RectTransform* inset = UiObject(e, "Inset", &panel->transform(), {0, 1}, {22, -16}, {340, 100});
  Label(e, "Title", &inset->transform(), "Kitchen Courier", 36, Color::Hex(0x5a3a22),
        Text::Alignment::UpperLeft);
  Label(e, "Hint", &inset->transform(), "Window demo: click the button", 22, Color::Hex(0x8a6a4e),
        Text::Alignment::LowerLeft);

  RectTransform* buttonRect = UiObject(e, "Button", root, {0.5f, 0}, {0, 36}, {300, 92});
  GameObject& buttonObject = buttonRect->gameObject();
  auto* buttonImage = buttonObject.AddComponent<Image>(Color::white());
  buttonImage->SetCornerRadius(30);
  auto* button = buttonObject.AddComponent<Button>();
  button->SetTargetGraphic(buttonImage);
  button->SetColors(Color::Hex(0xe8553d), Color::Hex(0xb83f2c), Color::Hex(0xbdb2a6));
  // Must match the counter's starting value, since the counter writes the text only on a click.
  Text* label = Label(e, "Label", &buttonRect->transform(), "Clicks: 0", 38, Color::white(),
                      Text::Alignment::MiddleCenter);

  auto* sound = buttonObject.AddComponent<AudioSource>();
  // Keeps the blip from sounding when the scene starts; Click plays it.
  sound->playOnAwake = false;
  sound->SetClip(ClickClip());
  auto* counter = buttonObject.AddComponent<WindowDemoCounter>();
  counter->label = label;
  counter->clickSound = sound;
  button->onClick.AddBinding(counter, "Click");
}

}  // namespace

void RegisterWindowDemo(Engine& engine) {
  // Past the game's build indices, so it never takes one of theirs.
  engine.RegisterScene(kWindowDemoScene, 1000, Build);
}

}  // namespace app
