#pragma once
// The builder of the play scene "GamePlay": the levels of content/levels.json with their routes,
// the kitchen, the town ground, the cook, the four vehicles, the customers, the panels and the
// bindings of every control to its operation.

namespace engine {
class Scene;
}

namespace game {

void BuildGamePlayScene(engine::Scene& scene);

}  // namespace game
