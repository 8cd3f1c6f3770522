#pragma once
// One step of a level's route: the trigger volume in the level and what reaching it means.

#include <cstdint>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"

namespace game {

class CheckPoint {
 public:
  enum class State : int32_t {
    PICK_ITEM = 0,
    DROP_ITEM_IN_BOX = 1,
    DRIVE_VEHICLE = 2,
    DELIVER_ITEM = 3,
    ITEM_DELIVERED = 4,
  };

  engine::Ref<engine::GameObject> checkPoint;
  State checkPointState = State::PICK_ITEM;
};

}  // namespace game
