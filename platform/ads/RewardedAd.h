#pragma once
// A full-screen ad that pays the player once it has been watched to its end.

#include <functional>
#include <memory>
#include <string>

#include "platform/ads/FullScreenAd.h"

namespace ads {

class RewardedAd : public FullScreenAd, public std::enable_shared_from_this<RewardedAd> {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<RewardedAd>, const LoadAdError*)>;
  // Answers once, with the ad or with an error.
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback done);

  using FullScreenAd::FullScreenAd;
  // onReward runs at most once, and only if the player watches the ad to its end.
  void Show(std::function<void(const Reward&)> onReward);
  Reward GetRewardItem() const;
};

}  // namespace ads
