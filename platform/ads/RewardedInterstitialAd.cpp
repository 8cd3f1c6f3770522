/*
 * Works as RewardedAd does, but requests fills under its own format.
 */
#include "platform/ads/RewardedInterstitialAd.h"

#include "platform/ads/LoadAd.h"

namespace ads {

void RewardedInterstitialAd::Load(const std::string& adUnitId, const AdRequest& request,
                                  LoadCallback done) {
  detail::LoadAd<RewardedInterstitialAd>(AdFormat::RewardedInterstitial, adUnitId, request,
                                         std::move(done));
}

void RewardedInterstitialAd::Show(std::function<void(const Reward&)> onReward) {
  // shared_from_this() throws std::bad_weak_ptr unless a shared_ptr owns the ad, as with those
  // LoadAd makes.
  ShowWith(shared_from_this(), std::move(onReward));
}

Reward RewardedInterstitialAd::GetRewardItem() const {
  return HouseReward();
}

}  // namespace ads
