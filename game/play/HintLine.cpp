/*
 * Each frame this finds the step of the route the player is on, decides whether help is due, and
 * sets the line of text and the cooking bar to match. TrackProgress runs first and leaves two
 * results: whether the player is lost, which Wanted reads, and how far the dish has cooked, which
 * Hint reads. Level, checkpoint and timer are reached through GameManager::Instance(), and when
 * one of them is null there is no hint.
 */
#include "game/play/HintLine.h"

#include <fmt/format.h>

#include <cmath>

#include "game/play/CheckPoint.h"
#include "game/play/GameManager.h"
#include "game/play/LevelManager.h"
#include "game/play/LevelTimer.h"
#include "game/world/GameModels.h"
#include "game/world/SettingManager.h"
#include "game/world/VehicleController.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/storage/Prefs.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace game {

namespace {

using State = CheckPoint::State;

// The pick-up from reaching the machine to the dish in hand: 0.75 s still, the 10 s sweep and
// the second the dish stands on the counter.
constexpr double kCookSeconds = 11.75;

bool Van(const GameManager& m) {
  const engine::GameObject* v =
      m.vehicleController ? m.vehicleController->currentVehicle.get() : nullptr;
  return v && (v->name == "Van1" || v->name == "Van2");
}

// Who must reach the current checkpoint, while the player is in control of them.
engine::GameObject* Mover(GameManager& m, const CheckPoint& current) {
  // The delivery leg is driven, so the vehicle is measured there and the player on the other legs.
  // A null result stops TrackProgress from counting time towards being lost.
  if (current.checkPointState == State::DELIVER_ITEM)
    return m.vehicleController ? m.vehicleController->currentVehicle.get() : nullptr;
  if (m.settingManager && !m.settingManager->allowPlayerControls) return nullptr;
  return m.gameModels ? m.gameModels->player.get() : nullptr;
}

}  // namespace

bool HintLine::HintsOn() {
  const int32_t value = engine::Prefs::GetInt(kHintsKey, 0);
  if (value == 0 || value == 1) return value == 1;
  // Wanted may ask in every frame, so a bad value is logged when first seen and not again until a
  // different bad value turns up.
  if (!warned_ || warnedValue_ != value) {
    engine::Log::Warning(
        "HintLine: the stored \"{}\" is {}, neither 0 (off) nor 1 (on); read as off", kHintsKey,
        value);
    warned_ = true;
    warnedValue_ = value;
  }
  return false;
}

std::string HintLine::Hint() {
  GameManager* m = GameManager::Instance();
  LevelManager* levels = m ? m->levelManager.get() : nullptr;
  const CheckPoint* current = levels ? levels->CurrentCheckPoint() : nullptr;
  if (!current || levels->levelFailed || !current->checkPoint) return {};
  // Nothing before the order is taken: the alert has the screen.
  if (!m->levelTimer || !m->levelTimer->isRunning()) return {};
  const bool reached = !current->checkPoint->activeSelf();
  switch (current->checkPointState) {
    case State::PICK_ITEM:
      if (!reached) return "Walk to the glowing ring";
      if (cooking_ < 0) return {};
      // The remaining time is rounded up. After 4.75 s the share is about 0.404 and 7 s remain;
      // the small subtraction keeps a float error just above 7 from showing as 8.
      return fmt::format("Cooking\u2026 {} s",
                         static_cast<int>(std::ceil(kCookSeconds * (1 - cooking_) - 1e-3)));
    case State::DROP_ITEM_IN_BOX:
      return reached ? std::string{} : "Put the dish in the food box";
    case State::DRIVE_VEHICLE:
      if (reached) return {};
      return Van(*m) ? "Get into the van" : "Get on the bike";
    case State::DELIVER_ITEM:
      return reached ? std::string{} : "Follow the arrow to the customer";
    case State::ITEM_DELIVERED:
      return reached ? std::string{} : "Hand over the food";
  }
  return {};
}

bool HintLine::Wanted() {
  GameManager* m = GameManager::Instance();
  LevelManager* levels = m ? m->levelManager.get() : nullptr;
  if (!levels) return false;
  return levels->CurrentLevel() < kTeachingLevels || lost_ || HintsOn();
}

void HintLine::TrackProgress(float dt) {
  GameManager* m = GameManager::Instance();
  LevelManager* levels = m ? m->levelManager.get() : nullptr;
  const CheckPoint* current = levels ? levels->CurrentCheckPoint() : nullptr;
  const int index =
      levels && levels->CurrentRecord() ? levels->CurrentRecord()->currentCheckPoint : -1;
  // A new checkpoint or level starts afresh. The huge best_ makes the first measured distance
  // count as progress, and -1 marks cooking as not begun.
  if (!current || index != checkpoint_ || levels->CurrentLevel() != level_) {
    checkpoint_ = index;
    level_ = levels ? levels->CurrentLevel() : -1;
    best_ = 1e9f;
    sinceBest_ = 0;
    lost_ = false;
    cooking_ = -1;
    cookStart_ = -1;
    if (!current) return;
  }
  // The pick-up under way: the reached machine's checkpoint hides itself.
  if (current->checkPointState == State::PICK_ITEM && current->checkPoint &&
      !current->checkPoint->activeSelf() && !levels->levelFailed) {
    if (cookStart_ < 0) cookStart_ = engine::Time::time();
    cooking_ = static_cast<float>(
        std::clamp((engine::Time::time() - cookStart_) / kCookSeconds, 0.0, 1.0));
  } else {
    cooking_ = -1;
    cookStart_ = -1;
  }
  engine::GameObject* mover = Mover(*m, *current);
  if (!mover || !mover->activeInHierarchy() || !current->checkPoint ||
      !current->checkPoint->activeSelf() || !m->levelTimer || !m->levelTimer->isRunning()) {
    // Time with the countdown stopped or the target hidden does not count towards being lost.
    // lost_ itself is kept, so help already due comes back afterwards.
    sinceBest_ = 0;
    return;
  }
  const engine::Vector3 d =
      current->checkPoint->transform().position() - mover->transform().position();
  const float distance = std::hypot(d.x, d.z);
  // best_ moves only on a gain of more than kProgressMetres, so slow gains still add up: from a
  // best of 20 m the player must get below 18.5 m. Circling at 19 m lets the clock run past
  // kLostSeconds.
  if (distance < best_ - kProgressMetres) {
    best_ = distance;
    sinceBest_ = 0;
    lost_ = false;
    return;
  }
  sinceBest_ += dt;
  if (sinceBest_ > kLostSeconds) lost_ = true;
}

void HintLine::Update() {
  TrackProgress(static_cast<float>(engine::Time::deltaTime()));
  const std::string hint = Wanted() ? Hint() : std::string{};
  if (engine::GameObject* p = plate.get(); p && p->activeSelf() != !hint.empty())
    p->SetActive(!hint.empty());
  // The bar follows cooking_ alone, so it also fills on levels where Wanted keeps the text off.
  if (engine::Image* bar = cookingBar.get()) {
    const bool cooking = cooking_ >= 0;
    if (bar->gameObject().activeSelf() != cooking) bar->gameObject().SetActive(cooking);
    if (cooking) bar->SetFillAmount(cooking_);
  }
  // An empty hint only hides the plate. The old text and shown_ stay, so the same hint can return
  // without being set again.
  if (hint.empty() || hint == shown_) return;
  if (engine::Text* t = line.get()) t->SetText(hint);
  shown_ = hint;
}

void HintLine::Describe(engine::TypeBuilder<HintLine>& t) {
  t.Field("plate", &HintLine::plate)
      .Field("line", &HintLine::line)
      .Field("cookingBar", &HintLine::cookingBar)
      .Getter("lost", [](const HintLine& h) { return h.lost(); })
      .Getter("cookingShare", [](const HintLine& h) { return h.cookingShare(); });
}

}  // namespace game
