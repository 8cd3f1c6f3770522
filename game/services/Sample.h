#pragma once
// Test buttons for trying the ads out: each operation forwards to the ad facade. The medium
// rectangle buttons run the banner operations, since no medium rectangle is ever made.

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Registry.h"

namespace game {

class Sample : public engine::Behaviour {
  KC_TYPE(Sample)

 public:
  static void Describe(engine::TypeBuilder<Sample>& t);

  void RequestBanner();
  void ShowBanner();
  void HideBanner();
  void RequestAppOpen();
  void ShowAppOpen();
  void RequestInter();
  void ShowInter();
  void RequestReward();
  void ShowReward();
  void RequestMrec();
  void ShowMrec();
  void HideMrec();
};

}  // namespace game
