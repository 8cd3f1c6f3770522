/*
 * Plays a timed sequence on a panel: first set, pause, advertisement request, second set. Each
 * opening starts the sequence from the beginning.
 */
#include "game/screens/PopUpPanel.h"

#include <algorithm>

#include "game/services/TavrinSDK.h"
#include "platform/engine/core/Log.h"

namespace game {

void PopUpPanel::Describe(engine::TypeBuilder<PopUpPanel>& t) {
  t.Field("TimeToWait", &PopUpPanel::TimeToWait)
      .Getter("ObjectsToHide.size",
              [](const PopUpPanel& p) { return static_cast<int64_t>(p.ObjectsToHide.size()); })
      .Getter("ObjectsToShow.size",
              [](const PopUpPanel& p) { return static_cast<int64_t>(p.ObjectsToShow.size()); });
}

void PopUpPanel::SetAll(std::vector<engine::Ref<engine::GameObject>>& objects, bool active) {
  for (auto& o : objects)
    if (o) o->SetActive(active);
}

void PopUpPanel::OnEnable() {
  // An earlier opening may have left the two sets swapped, so both are put back before the wait
  // begins.
  SetAll(ObjectsToHide, true);
  SetAll(ObjectsToShow, false);
  StartCoroutine(HandleTheSutation());
}

engine::Routine PopUpPanel::HandleTheSutation() {
  const int32_t wait = std::clamp(TimeToWait, 0, kMaxWait);
  if (wait != TimeToWait)
    engine::Log::Warning("pop-up panel {}: TimeToWait {} is outside 0 to {}; waiting {} s",
                         gameObject().name, TimeToWait, kMaxWait, wait);
  // Real time lets the panel move on while the game's clock is stopped.
  co_await engine::WaitForSecondsRealtime(wait);
  SetAll(ObjectsToHide, false);
  // The result is not waited for: the second set appears a second later whether or not an ad came
  // up.
  GenericSingletonClass<TavrinSDK>::Instance()->ShowInterstitial();
  co_await engine::WaitForSecondsRealtime(1);
  SetAll(ObjectsToShow, true);
}

}  // namespace game
