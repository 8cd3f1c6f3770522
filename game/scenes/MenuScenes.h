#pragma once
// The builders of the scenes outside play: the boot scene with the kept services, the main menu,
// the vehicle showroom, the level selection and the kitchen item shop.

namespace engine {
class Scene;
}

namespace game {

void BuildBootScene(engine::Scene& scene);
void BuildMenuScene(engine::Scene& scene);
void BuildVehicleSelectionScene(engine::Scene& scene);
void BuildLevelSelectionScene(engine::Scene& scene);
void BuildItemPurchaseScene(engine::Scene& scene);

}  // namespace game
