#pragma once
// The play scene's catalogue of levels: the level records of the scene, the level being played,
// the order texts, and whether the attempt under way has failed. It loads a level, counts the
// checkpoints reached and settles the attempt with the result routine.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/play/CheckPoint.h"
#include "game/world/VehicleController.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Coroutine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace game {

class LevelManager : public engine::Behaviour {
  KC_TYPE(LevelManager)

 public:
  // The kitchen machine an order needs.
  enum class ItemType : int32_t { L1 = 0, L2 = 1, L3 = 2, L4 = 3, L5 = 4 };

  // A level's order as the level selection and the loading screen show it.
  class LevelObjective {
   public:
    LevelObjective(std::string objective, int32_t objectiveAmount)
        : objective_(std::move(objective)), objectiveAmount_(objectiveAmount) {}
    const std::string& Objective() const { return objective_; }
    int32_t ObjectiveAmount() const { return objectiveAmount_; }

   private:
    std::string objective_;
    int32_t objectiveAmount_;
  };

  // One level as the scene gives it. The code changes only the three progress counters.
  struct Level {
    std::string name;
    std::vector<CheckPoint> checkPoints;
    int32_t currentCheckPoint = 0;
    std::vector<engine::Ref<engine::GameObject>> probeItems;
    int32_t currentProbe = 0;
    VehicleController::Vehicle vehicleToDrive = VehicleController::Vehicle::BIKE;
    engine::Ref<engine::GameObject> vehicle;
    engine::Ref<engine::GameObject> initialPositions;
    ItemType itemType = ItemType::L1;
    float levelTime = 0;
    int32_t deliveryAmount = 0;
    int32_t customerToDeliver = 0;
  };

  struct Order {
    std::string_view line;
    int32_t amount;
  };
  // The order line and the amount told to the player, by level index.
  static const std::array<Order, 20>& Orders();
  // "Deliver 1 Trifle\n\nOrder Amount : $140" for level index 0.
  static std::string OrderText(const Order& order);

  std::vector<std::string> levelOrderDescription;
  bool levelFailed = false;
  std::vector<Level> levels;

  int32_t CurrentLevel() const { return currentLevel_; }
  void CurrentLevel(int32_t value) { currentLevel_ = value; }

  void LoadLevel();
  void AddLevelProgress();
  void LevelFailed();
  void SetPurchsedItems();
  // The result of the attempt; started on this component by the route's end, by LevelFailed and
  // by the level timer.
  engine::Routine SetLevelCompleteOrFail(bool isLevelFailed);
  // Ends the earned-coins count-up that the win started here, if it still runs.
  void StopCountUp();

  // The record of CurrentLevel, null when CurrentLevel is outside the list.
  Level* CurrentRecord();
  // The checkpoint to reach next, null when the route has none left.
  CheckPoint* CurrentCheckPoint();

  void Start() override;

  static void Describe(engine::TypeBuilder<LevelManager>& t);

 private:
  void SetOrdersList();

  int32_t currentLevel_ = 0;
  engine::Coroutine countUp_;
};

}  // namespace game
