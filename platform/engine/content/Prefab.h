#pragma once
// Prefabs: models kept in content/prefabs/*.json as ordered trees of primitive parts with names,
// tags, materials, colliders and bodies, so that child indices and names are data. A prefab is
// read and checked whole before anything is made, so instantiating one cannot fail half way.
//
// A part:
//   {"name": "Van1", "tag": "Vehicle", "active": true,
//    "position": [x,y,z], "rotation": [ex,ey,ez] (degrees), "scale": [x,y,z],
//    "mesh": {"primitive": "box|cylinder|sphere|capsule|cone|plane", "shading": "flat|smooth",
//             "color": "#RRGGBB", "texture": "name", "emission": "#RRGGBB", "shadows": true},
//    "collider": {"shape": "box|circle", "size": [x,y,z], "radius": r, "center": [x,y,z],
//                 "trigger": false},
//    "rigidbody": {"kinematic": false, "mass": 1, "drag": 0, "angularDrag": 0.05,
//                  "constraints": 0},
//    "prefab": "other"  (the parts of content/prefabs/other.json stand here, this part's fields
//                        override its root's),
//    "children": [ ...parts... ]}

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/content/Content.h"
#include "platform/engine/core/Color.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/render/Mesh.h"

namespace engine {

class GameObject;
class Transform;

// Parts nested deeper than this (children within children, nested prefabs included) are refused.
inline constexpr int kMaxPrefabDepth = 32;
class Texture;

struct PrefabPart {
  std::string name = "Part";
  std::string tag = "Untagged";
  bool active = true;
  Vector3 position{};
  Vector3 rotation{};
  Vector3 scale{1, 1, 1};
  struct MeshDef {
    Mesh::Primitive primitive = Mesh::Primitive::Box;
    Mesh::Shading shading = Mesh::Shading::Flat;
    Color color = Color::white();
    std::shared_ptr<Texture> texture;
    Color emission = Color::black();
    bool shadows = true;
  };
  std::optional<MeshDef> mesh;
  struct ColliderDef {
    bool circle = false;
    Vector3 size{1, 1, 1};
    float radius = 0.5f;
    Vector3 center{};
    bool trigger = false;
  };
  std::optional<ColliderDef> collider;
  struct BodyDef {
    bool kinematic = false;
    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    int constraints = 0;
  };
  std::optional<BodyDef> rigidbody;
  std::vector<PrefabPart> children;
};

// Named textures that prefabs may refer to ("texture": "Burger"); the game registers its own.
class TextureLibrary {
 public:
  static void Register(std::shared_ptr<Texture> texture);
  static std::shared_ptr<Texture> Find(std::string_view name);
  static void Clear();
};

class Prefab {
 public:
  // Reads content/prefabs/<name>.json (or the given folder). Null, with every problem in `error`
  // ("file: /place: what"), when it is missing or wrong.
  static std::shared_ptr<const Prefab> Load(std::string_view name, std::string* error,
                                            const std::filesystem::path& folder = {});
  // The same from a part inside a larger document (a level's props); its problems are recorded in
  // that document, which the caller checks. Nested "prefab" references are read from `folder`.
  static std::shared_ptr<const Prefab> FromNode(const ContentNode& node,
                                                const std::filesystem::path& folder = {});

  const PrefabPart& root() const { return root_; }

  // Makes the objects under `parent` (the active scene's root when null) and returns the root.
  // Awake runs when the caller's construction scope closes, or at once outside one.
  GameObject* Instantiate(Transform* parent = nullptr) const;

 private:
  PrefabPart root_;
};

}  // namespace engine
