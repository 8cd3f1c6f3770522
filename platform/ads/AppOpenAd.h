#pragma once
// A full-screen ad shown when the game comes back to the foreground.

#include <functional>
#include <memory>
#include <string>

#include "platform/ads/FullScreenAd.h"

namespace ads {

class AppOpenAd : public FullScreenAd, public std::enable_shared_from_this<AppOpenAd> {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd>, const LoadAdError*)>;
  // Answers once, with the ad or with an error.
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback done);

  using FullScreenAd::FullScreenAd;
  void Show();
};

}  // namespace ads
