#pragma once
// The models that change from level to level: the cook, the props in the cook's hands, the food
// boxes, the clock, the kitchen machines, every level's customers, the vehicles and the dish
// pictures. At each level load it puts them at the level's start positions.

#include <array>
#include <memory>
#include <vector>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"
#include "platform/engine/render/Texture.h"

namespace game {

class LevelManager;

class GameModels : public engine::Behaviour {
  KC_TYPE(GameModels)

 public:
  engine::Ref<engine::GameObject> clock;
  engine::Ref<engine::GameObject> foodBox;
  engine::Ref<engine::GameObject> bigOven;
  engine::Ref<engine::GameObject> smallOven;
  engine::Ref<engine::GameObject> cheeseMachine;
  engine::Ref<engine::GameObject> fridge;
  engine::Ref<engine::GameObject> player;
  engine::Ref<engine::GameObject> playerProbes;
  engine::Ref<engine::GameObject> playerFoodBox;
  engine::Ref<engine::GameObject> customers;
  std::array<engine::Ref<engine::GameObject>, 4> vehicles;
  std::shared_ptr<engine::Texture> burgerTexture;
  std::shared_ptr<engine::Texture> kingDealTexture;
  std::shared_ptr<engine::Texture> pizzaTexture;
  std::shared_ptr<engine::Texture> lasagnaTexture;
  std::shared_ptr<engine::Texture> fishTexture;
  std::shared_ptr<engine::Texture> steakTexture;
  std::shared_ptr<engine::Texture> trifleTexture;

  void InitializeModels();
  void ActivePlayerProbe(bool status);
  // The customer being served; null when the level's group has no such child.
  engine::GameObject* Customer();
  bool IsOneCustomer();
  // How many customers the current level has.
  int CustomerCount();
  const std::vector<engine::Ref<engine::GameObject>>& GetKitchenModels();
  // Paints the level's dish picture on `target`'s boxes, as the level start paints the food box
  // and the vehicles'. The customer's own box is made as a burger's and is shown only when he
  // takes the food, so it is painted then.
  void PaintDishPicture(engine::GameObject& target);

  void Start() override;

  static void Describe(engine::TypeBuilder<GameModels>& t);

 private:
  void SetCustomers();
  void ResetCustomers();
  void SetModelTextures();
  std::shared_ptr<engine::Texture> DishPicture();
  engine::GameObject* LevelCustomers();
  engine::GameObject* CurrentDish();
  LevelManager* Levels();

  std::vector<engine::Ref<engine::GameObject>> kitchenModels;
  engine::Ref<LevelManager> levelManager;
};

}  // namespace game
