#pragma once
// The star-rating dialog: the stars up to the tapped one light one after another with a short
// pop; the rate button opens the store page at four stars or more and closes the dialog always.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Coroutine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace game {

class RateGame : public engine::Behaviour {
  KC_TYPE(RateGame)

 public:
  static constexpr float kPopScale = 1.3f;
  static constexpr float kPopSeconds = 0.1f;
  static constexpr float kStepSeconds = 0.15f;
  // Star index 3 is the fourth star.
  static constexpr int32_t kStoreFromStar = 3;

  std::vector<engine::Ref<engine::GameObject>> stars;
  // Pictures are texture names.
  std::string deactiveStarSprite;
  std::string activeStarSprite;
  // The game's store page, a setting.
  std::string storeUrl;

  void SelectStar(int32_t starIndex);
  void ResetRating();
  void RateBtn();

  int32_t SelectedStar() const { return selectedStar; }
  static void Describe(engine::TypeBuilder<RateGame>& t);

 private:
  engine::Routine SetStars();
  void SetSprite(engine::GameObject& star, const std::string& sprite);

  int32_t selectedStar = -1;
};

}  // namespace game
