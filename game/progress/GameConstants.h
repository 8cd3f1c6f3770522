#pragma once
// Scene names, preference keys and prices shared by every screen. Nothing changes them after start.

#include <cstdint>
#include <string>

namespace game {

// The strings are inline variables defined here, so in any unit that includes this header they are
// initialized before that unit's own statics: a static built from a key never sees an empty one.
class GameConstants {
 public:
  GameConstants() = delete;

  static inline const std::string MENU_SCENE = "MenuScene";
  static inline const std::string LEVEL_SELECTION_SCENE = "LevelSelectionScene";
  static inline const std::string VEHICLE_SELECTION_SCENE = "VehicleSelectionScene";
  static inline const std::string ITEM_PURCHASE_SCENE = "ItemPurchaseScene";
  static inline const std::string GAME_SCENE = "GamePlay";

  // Each kitchen item's name is also its preference key and its display name.
  static inline const std::string CHEESE_MACHINE = "Cheese Machine";
  static inline const std::string SMALL_OVEN = "Small Oven";
  static inline const std::string BIG_OVEN = "Big Oven";
  static inline const std::string REFRIGERATOR = "Refrigerator";

  static constexpr int32_t CHEESE_MACHINE_PRICE = 250;
  static constexpr int32_t SMALL_OVEN_PRICE = 400;
  static constexpr int32_t BIG_OVEN_PRICE = 700;
  static constexpr int32_t REFRIGERATOR_PRICE = 1000;
  static constexpr int32_t BIKE2_PRICE = 500;
  static constexpr int32_t VAN1_PRICE = 1000;
  static constexpr int32_t VAN2_PRICE = 1500;

  static inline const std::string BIKE2_PURCHASED = "food_bike2_purchased";
  static inline const std::string VAN1_PURCHASED = "food_van1_purchased";
  static inline const std::string VAN2_PURCHASED = "food_van2_purchased";
  static inline const std::string SELECTED_LEVEL = "food_selected_level";
  static inline const std::string SELECTED_VEHICLE = "food_selected_vehicle";
  static inline const std::string COINS_EARNED = "food_coins_earned";
  static inline const std::string LEVEL_UNLOCK = "food_level_unlock";
  static inline const std::string CURRENT_LEVEL = "food_current_level";
  static inline const std::string LAST_DATE_TIME = "food_last_date_time";
  // The day of the running daily-reward cycle last claimed; -1 or absent: none yet.
  static inline const std::string DAILY_REWARD_CLAIMED = "food_daily_reward_claimed";
  // 1 once the last level has been won; absent before. The highest open level stays the last
  // one then, so the level list reads this to tick it.
  static inline const std::string GAME_COMPLETED = "food_game_completed";

  // The player's settings (GameSettings); a store from before they existed reads the defaults.
  static inline const std::string MUSIC_VOLUME = "food_music_volume";      // float 0..1, 0.8
  static inline const std::string EFFECTS_VOLUME = "food_effects_volume";  // float 0..1, 1
  static inline const std::string HINTS = "food_hints";                    // int, 1: on
  static inline const std::string LEFT_HANDED = "food_left_handed";        // int, 1: swapped
};

}  // namespace game
