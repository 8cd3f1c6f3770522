/*
 * Fills a scene with a repeatable view: positions, heights and colours come from constants or loop
 * indices, so each call builds the same objects. The render settings come first, then the camera,
 * the sun, the ground slab and a grid of boxes under one parent. All the renderers share one box
 * mesh and the boxes share four materials, while the shadows flag reaches the light alone.
 */
#include "tests/window/AnchorTown.h"

#include <memory>
#include <string>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/RenderSystem.h"

namespace anchor {

using namespace engine;

void BuildAnchorTown(Engine& e, bool shadows) {
  RenderSystem& rs = e.System<RenderSystem>();
  rs.environment.ambient = Color(0.35f, 0.35f, 0.4f);
  rs.environment.fog = false;

  GameObject* cam = e.CreateGameObject("Camera");
  cam->tag = "MainCamera";
  auto* camera = cam->AddComponent<Camera>();
  camera->fieldOfView = 70;
  camera->nearClipPlane = 0.05f;
  camera->farClipPlane = 400;
  camera->backgroundColor = Color(0.55f, 0.7f, 0.9f);
  cam->transform().SetPosition({0, 45, -75});
  cam->transform().LookAt({0, 0, 5});

  GameObject* sun = e.CreateGameObject("Sun");
  auto* light = sun->AddComponent<Light>();
  light->color = Color::white();
  light->intensity = 1;
  light->shadows = shadows;
  sun->transform().LookAt(Vector3{-0.5f, -1.0f, 0.3f});

  const auto box = Mesh::Shared(Mesh::Primitive::Box);
  GameObject* ground = e.CreateGameObject("Ground");
  // Half the slab's thickness down, so its top face lies at y = 0, where the boxes stand.
  ground->transform().SetPosition({0, -0.01f, 0});
  ground->transform().SetLocalScale({200, 0.02f, 200});
  auto* gr = ground->AddComponent<MeshRenderer>();
  gr->mesh = box;
  auto groundMaterial = std::make_shared<Material>("Ground", Color(0.35f, 0.55f, 0.3f));
  groundMaterial->flatShading = false;  // the box's normals are its faces' already
  gr->SetSharedMaterial(groundMaterial);

  const Color colours[4] = {Color(0.85f, 0.55f, 0.4f), Color(0.75f, 0.75f, 0.8f),
                            Color(0.9f, 0.8f, 0.5f), Color(0.6f, 0.4f, 0.35f)};
  std::shared_ptr<Material> materials[4];
  for (int k = 0; k < 4; ++k) {
    materials[k] = std::make_shared<Material>("Box" + std::to_string(k), colours[k]);
    materials[k]->flatShading = false;
  }
  GameObject* town = e.CreateGameObject("Town");
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 10; ++j) {
      // Whole heights from 1 to 8, uneven but the same in each run: i = 1, j = 0 gives 1 + 37 % 8
      // = 6.
      const float h = static_cast<float>(1 + (i * 37 + j * 17) % 8);
      GameObject* go = e.CreateGameObject("Box", &town->transform());
      // The centre sits at half the height, so a box 6 high spans y = 0 to 6. Columns run from x =
      // -66.5 to 66.5, inside the ground's 100 each way.
      go->transform().SetPosition(
          {(static_cast<float>(i) - 9.5f) * 7.0f, h / 2, -(static_cast<float>(j) - 4.5f) * 7.0f});
      go->transform().SetLocalScale({3, h, 3});
      auto* r = go->AddComponent<MeshRenderer>();
      r->mesh = box;
      r->SetSharedMaterial(materials[(i + j) % 4]);
    }
}

}  // namespace anchor
