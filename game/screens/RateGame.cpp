/*
 * Keeps the chosen star's index and lights the row up to it step by step. A tap clears the row and
 * starts a coroutine, which shares selectedStar with any run still going. The rate button then
 * reads the same index to decide about the store.
 */
#include "game/screens/RateGame.h"

#include "platform/engine/core/Application.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/core/Transform.h"
#include "platform/tween/Tween.h"

namespace game {

void RateGame::Describe(engine::TypeBuilder<RateGame>& t) {
  t.Op("SelectStar", &RateGame::SelectStar)
      .Op("ResetRating", &RateGame::ResetRating)
      .Op("RateBtn", &RateGame::RateBtn)
      .Field("deactiveStarSprite", &RateGame::deactiveStarSprite)
      .Field("activeStarSprite", &RateGame::activeStarSprite)
      .Field("storeUrl", &RateGame::storeUrl)
      .Field("selectedStar", &RateGame::selectedStar);
}

void RateGame::SetSprite(engine::GameObject& star, const std::string& sprite) {
  if (auto* image = star.GetComponent<engine::Image>()) image->SetSprite(sprite);
}

void RateGame::SelectStar(int32_t starIndex) {
  ResetRating();
  selectedStar = starIndex;
  StartCoroutine(SetStars());
}

void RateGame::ResetRating() {
  // With -1 a run still under way stops at its next check, unless SelectStar sets a new index
  // right after.
  selectedStar = -1;
  for (auto& star : stars) {
    if (!star) continue;
    SetSprite(*star, deactiveStarSprite);
    star->transform().SetLocalScale({1, 1, 1});
  }
}

engine::Routine RateGame::SetStars() {
  // selectedStar is read afresh at every step: a later tap changes where this run stops.
  for (int32_t i = 0; i <= selectedStar; ++i) {
    if (i < static_cast<int32_t>(stars.size()) && stars[static_cast<size_t>(i)]) {
      engine::GameObject* star = stars[static_cast<size_t>(i)].get();
      SetSprite(*star, activeStarSprite);
      // The star may be destroyed before its pop ends, so the callback holds a reference it can
      // test and not a bare pointer.
      engine::Ref<engine::GameObject> ref = star;
      tween::Tween::Scale(star, {kPopScale, kPopScale, kPopScale}, kPopSeconds).OnComplete([ref] {
        if (engine::GameObject* s = ref.get()) s->transform().SetLocalScale({1, 1, 1});
      });
    }
    co_await engine::WaitForSeconds(kStepSeconds);
  }
}

void RateGame::RateBtn() {
  if (selectedStar >= kStoreFromStar) engine::Application::OpenURL(storeUrl);
  // The whole dialog is the parent object, so that is what gets closed, even when no star was
  // chosen.
  if (engine::Transform* parent = transform().parent()) parent->gameObject().SetActive(false);
}

}  // namespace game
