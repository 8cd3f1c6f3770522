#pragma once
// The dialog that covers the few seconds in which a rewarded ad is fetched: a countdown from 5,
// then the ad if one is ready, or a failure notice with a close button. It never grants anything;
// the reward comes back through the ad facade's event to the screen that asked.

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Coroutine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace engine {
class Text;
}

namespace game {

class RewardAdWait : public engine::Behaviour {
  KC_TYPE(RewardAdWait)

 public:
  engine::Ref<engine::Text> counterText;
  engine::Ref<engine::Text> textHeading;
  engine::Ref<engine::GameObject> loadFailedText;
  engine::Ref<engine::GameObject> crossButton;

  void ShowAdDialog();
  void CancelDialog();

  // The countdown look, each time the dialog opens.
  void OnEnable() override;

  static void Describe(engine::TypeBuilder<RewardAdWait>& t);

 private:
  engine::Routine Load();
};

}  // namespace game
