#pragma once
// The builder of the play scene "GamePlay": the levels of content/levels.json with their routes,
// the town of content/town.json with its roads for the navigator, the kitchen of
// content/kitchen.json, the cook, the customers and the dishes from their prefabs, the four
// vehicles, the panels and the bindings of every control to its operation.

namespace engine {
class Scene;
}

namespace game {

void BuildGamePlayScene(engine::Scene& scene);

}  // namespace game
