#include "game/screens/RewardAdWait.h"

#include <string>

#include "game/services/GenericSingletonClass.h"
#include "game/services/TavrinSDK.h"
#include "platform/engine/ui/Text.h"

namespace game {

void RewardAdWait::Describe(engine::TypeBuilder<RewardAdWait>& t) {
  t.Field("counterText", &RewardAdWait::counterText)
      .Field("textHeading", &RewardAdWait::textHeading)
      .Field("loadFailedText", &RewardAdWait::loadFailedText)
      .Field("crossButton", &RewardAdWait::crossButton)
      .Op("ShowAdDialog", &RewardAdWait::ShowAdDialog)
      .Op("CancelDialog", &RewardAdWait::CancelDialog);
}

void RewardAdWait::OnEnable() {
  if (crossButton) crossButton->SetActive(false);
  if (loadFailedText) loadFailedText->SetActive(false);
  if (counterText) counterText->gameObject().SetActive(true);
  if (textHeading) textHeading->gameObject().SetActive(true);
}

void RewardAdWait::ShowAdDialog() {
  gameObject().SetActive(true);
  // A dialog opened again while it counts starts from 5; one countdown at a time.
  StopAllCoroutines();
  StartCoroutine(Load());
}

void RewardAdWait::CancelDialog() {
  gameObject().SetActive(false);
}

engine::Routine RewardAdWait::Load() {
  int counter = 5;
  do {
    if (counterText) counterText->SetText(std::to_string(counter));
    // Real time: the play scene opens the dialog from the failure panel, and a dialog opened
    // while the game speed is 0 must still end.
    co_await engine::WaitForSecondsRealtime(1);
    --counter;
  } while (counter > 0);
  TavrinSDK* ads = GenericSingletonClass<TavrinSDK>::Instance();
  if (ads->isRewardAdLoaded()) {
    ads->ShowRewardedAd();
    gameObject().SetActive(false);
    co_return;
  }
  if (counterText) counterText->gameObject().SetActive(false);
  if (textHeading) textHeading->gameObject().SetActive(false);
  if (crossButton) crossButton->SetActive(true);
  if (loadFailedText) loadFailedText->SetActive(true);
}

}  // namespace game
