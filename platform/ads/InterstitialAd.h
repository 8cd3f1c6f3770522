#pragma once
// A full-screen ad shown between screens.

#include <functional>
#include <memory>
#include <string>

#include "platform/ads/FullScreenAd.h"

namespace ads {

class InterstitialAd : public FullScreenAd, public std::enable_shared_from_this<InterstitialAd> {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<InterstitialAd>, const LoadAdError*)>;
  // Answers once, with the ad or with an error.
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback done);

  using FullScreenAd::FullScreenAd;
  void Show();
};

}  // namespace ads
