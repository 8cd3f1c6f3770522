#pragma once
// A panel whose content changes over time: each time it opens it shows a first set, waits in real
// time, hides it, asks for an interstitial ad and a second later shows a second set.

#include <cstdint>
#include <vector>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Coroutine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace game {

class PopUpPanel : public engine::Behaviour {
  KC_TYPE(PopUpPanel)

 public:
  static constexpr int32_t kMaxWait = 10;

  // Seconds of real time, 0 to 10; a value outside is taken at the nearest end, with a warning.
  int32_t TimeToWait = 3;
  std::vector<engine::Ref<engine::GameObject>> ObjectsToHide;
  std::vector<engine::Ref<engine::GameObject>> ObjectsToShow;

  void OnEnable() override;

  static void Describe(engine::TypeBuilder<PopUpPanel>& t);

 private:
  engine::Routine HandleTheSutation();
  static void SetAll(std::vector<engine::Ref<engine::GameObject>>& objects, bool active);
};

}  // namespace game
