/*
 * Loads through the shared LoadAd path and passes the caller's reward callback to ShowWith;
 * GetRewardItem uses nothing from the ad itself.
 */
#include "platform/ads/RewardedAd.h"

#include "platform/ads/LoadAd.h"

namespace ads {

void RewardedAd::Load(const std::string& adUnitId, const AdRequest& request, LoadCallback done) {
  detail::LoadAd<RewardedAd>(AdFormat::Rewarded, adUnitId, request, std::move(done));
}

void RewardedAd::Show(std::function<void(const Reward&)> onReward) {
  ShowWith(shared_from_this(), std::move(onReward));
}

Reward RewardedAd::GetRewardItem() const {
  return HouseReward();
}

}  // namespace ads
