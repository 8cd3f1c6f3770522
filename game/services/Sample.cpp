/*
 * Exposes ad actions as named, argument-free operations, each forwarding to one call on the shared
 * ad facade. It keeps no state and returns no result, so loading and showing are separate steps
 * for the caller to order.
 */
#include "game/services/Sample.h"

#include "game/services/GenericSingletonClass.h"
#include "game/services/TavrinSDK.h"

namespace game {

namespace {
// Looked up on every call instead of cached, so a facade that was destroyed is found or created
// again and no stale reference is kept.
TavrinSDK& Sdk() {
  return *GenericSingletonClass<TavrinSDK>::Instance();
}
}  // namespace

void Sample::Describe(engine::TypeBuilder<Sample>& t) {
  t.Op("RequestBanner", &Sample::RequestBanner)
      .Op("ShowBanner", &Sample::ShowBanner)
      .Op("HideBanner", &Sample::HideBanner)
      .Op("RequestAppOpen", &Sample::RequestAppOpen)
      .Op("ShowAppOpen", &Sample::ShowAppOpen)
      .Op("RequestInter", &Sample::RequestInter)
      .Op("ShowInter", &Sample::ShowInter)
      .Op("RequestReward", &Sample::RequestReward)
      .Op("ShowReward", &Sample::ShowReward)
      .Op("RequestMrec", &Sample::RequestMrec)
      .Op("ShowMrec", &Sample::ShowMrec)
      .Op("HideMrec", &Sample::HideMrec);
}

void Sample::RequestBanner() {
  Sdk().RequestBannerSample();
}
void Sample::ShowBanner() {
  Sdk().ShowBanner();
}
void Sample::HideBanner() {
  Sdk().HideBanner();
}
void Sample::RequestAppOpen() {
  Sdk().LoadAppOpenAd();
}
void Sample::ShowAppOpen() {
  Sdk().ShowAppOpenAd();
}
void Sample::RequestInter() {
  Sdk().RequestInterSample();
}
void Sample::ShowInter() {
  Sdk().ShowInterstitial();
}
void Sample::RequestReward() {
  Sdk().LoadRewardedAd();
}
void Sample::ShowReward() {
  Sdk().ShowRewardedAd();
}
// Medium rectangles take the same facade calls as banners, so hiding one through HideMrec does
// exactly what HideBanner does.
void Sample::RequestMrec() {
  Sdk().RequestBannerSample();
}
void Sample::ShowMrec() {
  Sdk().ShowBanner();
}
void Sample::HideMrec() {
  Sdk().HideBanner();
}

}  // namespace game
