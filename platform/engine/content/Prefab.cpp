/*
 * Reads prefab JSON into a tree of PrefabPart records and builds GameObjects from that tree.
 * Reader::ReadPart fills one part, calls itself for the children and goes through ReadNested into
 * other prefab files, while problems gather in the documents being read. Load refuses a prefab
 * with any error, whereas FromNode leaves that check to its caller. Instantiate walks the finished
 * tree with Make and reads no JSON, so one prefab can be built many times. Textures are looked up
 * during reading, so they must be registered before a prefab that names them is loaded.
 */
#include "platform/engine/content/Prefab.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/CircleCollider.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/Texture.h"

namespace engine {

namespace {
// Made on first use, so it is ready even for calls during static initialisation. std::less<> lets
// Find search by string_view without building a string.
std::map<std::string, std::shared_ptr<Texture>, std::less<>>& Textures() {
  static std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures;
  return textures;
}

// Limits how many prefab files may be open inside one another; levels of children are limited
// separately by kMaxPrefabDepth.
constexpr int kMaxNesting = 16;

// A prefab is named by a plain file name inside the prefab folder: letters, digits, '_', '-' and
// spaces, so that no name reaches a file elsewhere ("../x", "/etc/x").
std::string BadPrefabName(std::string_view name) {
  // An empty result means that the name is acceptable.
  if (name.empty()) return "a prefab name is empty";
  if (name.size() > 64)
    return fmt::format("the prefab name \"{}\" is longer than 64 characters", Excerpt(name));
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != ' ')
      return fmt::format(
          "\"{}\" is not a plain prefab name (letters, digits, _, - and spaces, naming a "
          "file in the prefab folder)",
          Excerpt(name));
  return {};
}

// One Reader serves a whole load, nested files included, so its stack and depth carry on across
// file borders.
struct Reader {
  std::filesystem::path folder;
  std::vector<std::string> stack;  // prefab names being read, to catch a prefab that holds itself
  int depth = 0;                   // of the part being read, children within children

  void ReadPart(const ContentNode& n, PrefabPart* out);
  bool ReadNested(const ContentNode& n, const std::string& name, PrefabPart* out);
};

void Reader::ReadPart(const ContentNode& n, PrefabPart* p) {
  if (!n.IsObject()) {
    n.Fail("expected a part (an object)");
    return;
  }
  // Must come before the other fields: the nested prefab fills the part first, and each read below
  // uses the value already there as its default. {"prefab": "wheel", "position": [1, 0, 0]} is
  // thus the wheel with only its position replaced.
  if (n.Has("prefab")) {
    std::string ref = n.String("prefab");
    if (!ReadNested(n, ref, p)) return;
  }
  p->name = n.String("name", p->name);
  p->tag = n.String("tag", p->tag);
  p->active = n.Bool("active", p->active);
  p->position = n.Vec3("position", p->position);
  p->rotation = n.Vec3("rotation", p->rotation);
  p->scale = n.Vec3("scale", p->scale);

  if (n.Has("mesh")) {
    ContentNode m = n.Child("mesh");
    // Starts from the mesh a nested prefab brought, if there is one, so giving just a colour keeps
    // its primitive, shading and texture. Collider and rigidbody are merged in the same way.
    PrefabPart::MeshDef def = p->mesh.value_or(PrefabPart::MeshDef{});
    if (m.Has("primitive")) {
      // The position in this list is cast straight to the enum, so the names must stay in the
      // order of Mesh::Primitive.
      def.primitive = static_cast<Mesh::Primitive>(
          m.Choice("primitive", {"box", "cylinder", "sphere", "capsule", "cone", "plane"}));
    }
    if (m.Has("shading"))
      def.shading =
          m.Choice("shading", {"flat", "smooth"}) ? Mesh::Shading::Smooth : Mesh::Shading::Flat;
    def.color = m.Colour("color", def.color);
    def.emission = m.Colour("emission", def.emission);
    def.shadows = m.Bool("shadows", def.shadows);
    if (m.Has("texture")) {
      std::string t = m.String("texture");
      def.texture = TextureLibrary::Find(t);
      if (!def.texture) m.Fail("texture", fmt::format("no texture named \"{}\" is registered", t));
    }
    p->mesh = def;
  }
  if (n.Has("collider")) {
    ContentNode c = n.Child("collider");
    PrefabPart::ColliderDef def = p->collider.value_or(PrefabPart::ColliderDef{});
    if (c.Has("shape")) def.circle = c.Choice("shape", {"box", "circle"}) == 1;
    def.size = c.Vec3("size", def.size);
    if (def.size.x <= 0 || def.size.y < 0 || def.size.z <= 0)
      c.Fail("size", "every side must be above 0");
    // Size and radius are both checked whatever the shape, and after merging, so inherited values
    // are tested as well.
    def.radius = c.Float("radius", def.radius);
    if (def.radius <= 0) c.Fail("radius", "must be above 0");
    def.center = c.Vec3("center", def.center);
    def.trigger = c.Bool("trigger", def.trigger);
    p->collider = def;
  }
  if (n.Has("rigidbody")) {
    ContentNode b = n.Child("rigidbody");
    PrefabPart::BodyDef def = p->rigidbody.value_or(PrefabPart::BodyDef{});
    def.kinematic = b.Bool("kinematic", def.kinematic);
    def.mass = b.Float("mass", def.mass);
    if (def.mass <= 0) b.Fail("mass", "must be above 0");
    def.drag = b.Float("drag", def.drag);
    def.angularDrag = b.Float("angularDrag", def.angularDrag);
    if (b.Has("constraints")) def.constraints = b.IntIn("constraints", 0, 126);
    p->rigidbody = def;
  }
  if (n.Has("children")) {
    // Tested before going down, which bounds the recursion of ReadPart and later that of Make.
    if (depth >= kMaxPrefabDepth) {
      n.Fail("children",
             fmt::format("parts are nested more than {} deep, deeper than any model needs",
                         kMaxPrefabDepth));
      return;
    }
    auto kids = n.Array("children");
    ++depth;
    // Children written here follow those that a nested prefab brought.
    for (const ContentNode& k : kids) {
      PrefabPart child;
      ReadPart(k, &child);
      p->children.push_back(std::move(child));
    }
    // Restored so that the next sibling is measured from the same level.
    --depth;
  }
}

bool Reader::ReadNested(const ContentNode& n, const std::string& name, PrefabPart* out) {
  if (std::string bad = BadPrefabName(name); !bad.empty()) {
    n.Fail("prefab", bad);
    return false;
  }
  // If a holds b and b holds a, the stack is [a, b] when a comes up again and the read stops.
  // Names are popped after reading, so using one prefab twice side by side is allowed.
  if (std::find(stack.begin(), stack.end(), name) != stack.end()) {
    n.Fail("prefab", fmt::format("\"{}\" holds itself", name));
    return false;
  }
  // Also stops long chains that never repeat a name. Load puts its own prefab on the stack first,
  // which leaves room for 15 nested ones; FromNode starts empty and has room for 16.
  if (stack.size() >= kMaxNesting) {
    n.Fail("prefab", "prefabs are nested too deeply");
    return false;
  }
  std::string err;
  auto doc = ContentDoc::Load(folder / (name + ".json"), &err);
  if (!doc) {
    n.Fail("prefab", err);
    return false;
  }
  stack.push_back(name);
  ReadPart(doc->Root(), out);
  stack.pop_back();
  // The nested document goes away on return, so its errors are copied to the referring node; each
  // already names its own file and place.
  for (const std::string& e : doc->errors()) n.Fail("prefab", e);
  // On false the caller skips the rest of its part, so nothing is laid over a half-read prefab.
  return doc->ok();
}

// Applies one part to an object that already exists and has its name, then creates and fills its
// children. Parts without a mesh, rigidbody or collider get no such component.
void Make(const PrefabPart& p, GameObject* go) {
  go->tag = p.tag;
  Transform& t = go->transform();
  t.SetLocalPosition(p.position);
  t.SetLocalEulerAngles(p.rotation);
  t.SetLocalScale(p.scale);
  if (p.mesh) {
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = Mesh::Shared(p.mesh->primitive, p.mesh->shading);
    // Each object gets a material of its own, so recolouring one instance leaves the others alone;
    // the texture is shared.
    auto m = std::make_shared<Material>();
    m->name = p.name;
    m->color = p.mesh->color;
    m->mainTexture = p.mesh->texture;
    m->emission = p.mesh->emission;
    m->flatShading = p.mesh->shading == Mesh::Shading::Flat;
    r->SetSharedMaterial(std::move(m));
    r->castShadows = p.mesh->shadows;
  }
  if (p.rigidbody) {
    auto* b = go->AddComponent<Rigidbody>();
    b->SetIsKinematic(p.rigidbody->kinematic);
    b->SetMass(p.rigidbody->mass);
    b->SetDrag(p.rigidbody->drag);
    b->SetAngularDrag(p.rigidbody->angularDrag);
    b->SetConstraints(p.rigidbody->constraints);
  }
  if (p.collider) {
    Collider* c = nullptr;
    if (p.collider->circle) {
      auto* cc = go->AddComponent<CircleCollider>();
      cc->SetRadius(p.collider->radius);
      c = cc;
    } else {
      auto* bc = go->AddComponent<BoxCollider>();
      bc->SetSize(p.collider->size);
      c = bc;
    }
    c->SetCenter(p.collider->center);
    c->SetIsTrigger(p.collider->trigger);
  }
  for (const PrefabPart& child : p.children) {
    GameObject* k = Engine::Current().CreateGameObject(child.name, &t);
    Make(child, k);
  }
  // Comes after the components and children are in place, so children have their active state set
  // before their parent.
  go->SetActive(p.active);
}
}  // namespace

void TextureLibrary::Register(std::shared_ptr<Texture> texture) {
  if (!texture) return;
  // A second texture of the same name replaces the first here, but prefabs already read keep the
  // one they found. std::move is only a cast, so the name can still be read for the key.
  Textures()[texture->name] = std::move(texture);
}

std::shared_ptr<Texture> TextureLibrary::Find(std::string_view name) {
  auto it = Textures().find(name);
  return it == Textures().end() ? nullptr : it->second;
}

void TextureLibrary::Clear() {
  // Drops the library's own references only; a texture still held by a prefab or material lives
  // on.
  Textures().clear();
}

std::shared_ptr<const Prefab> Prefab::Load(std::string_view name, std::string* error,
                                           const std::filesystem::path& folder) {
  std::filesystem::path dir = folder.empty() ? ContentDir() / "prefabs" : folder;
  if (std::string bad = BadPrefabName(name); !bad.empty()) {
    *error = fmt::format("{}: {}", (dir / "").string(), bad);
    return nullptr;
  }
  auto doc = ContentDoc::Load(dir / (std::string(name) + ".json"), error);
  if (!doc) return nullptr;
  auto prefab = std::make_shared<Prefab>();
  // The stack starts with this prefab's own name, so a nested file that refers back to it is
  // caught at once.
  Reader r{dir, {std::string(name)}};
  r.ReadPart(doc->Root(), &prefab->root_);
  // Checked after the whole tree is read, so the report can cover several problems; the partly
  // filled prefab is discarded.
  if (!doc->ok()) {
    *error = doc->Report();
    return nullptr;
  }
  return prefab;
}

// Returns a prefab even when reading failed. The errors go to the node's document, so the caller
// must check that before using the result.
std::shared_ptr<const Prefab> Prefab::FromNode(const ContentNode& node,
                                               const std::filesystem::path& folder) {
  auto prefab = std::make_shared<Prefab>();
  Reader r{folder.empty() ? ContentDir() / "prefabs" : folder, {}};
  r.ReadPart(node, &prefab->root_);
  return prefab;
}

GameObject* Prefab::Instantiate(Transform* parent) const {
  Engine& e = Engine::Current();
  // Stays open until the return, so it spans the creation of the root and of all its descendants.
  Engine::ConstructionScope scope(e);
  GameObject* root = e.CreateGameObject(root_.name, parent);
  Make(root_, root);
  return root;
}

}  // namespace engine
