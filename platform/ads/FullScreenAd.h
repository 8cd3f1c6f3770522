#pragma once
// What the interstitial, rewarded, rewarded-interstitial and app-open ads share: the loaded
// response, whether it can still be shown, destruction, and the six events of a full-screen ad.
// Events are raised by the house network (HouseAdNetwork.h); handlers are added and removed by
// owner and handler, and a handler whose owning component is gone is skipped.

#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "platform/ads/AdTypes.h"
#include "platform/engine/core/Event.h"

namespace ads {

// What a filled request hands to the ad object it makes.
struct LoadedAd {
  AdFormat format = AdFormat::Interstitial;
  std::string adUnitId;
  ResponseInfo response;
  uint64_t networkId = 0;  // the network (and so the engine) that filled it
  double expiresAt = std::numeric_limits<double>::infinity();  // in real time
};

class FullScreenAd {
 public:
  // Show-failure codes.
  static constexpr int kShowInternal = 0;
  static constexpr int kAdReused = 1;
  static constexpr int kAdNotReady = 2;
  static constexpr int kAnotherAdShowing = 3;
  static constexpr int kAdExpired = 4;

  explicit FullScreenAd(LoadedAd loaded) : loaded_(std::move(loaded)) {}
  virtual ~FullScreenAd() = default;
  FullScreenAd(const FullScreenAd&) = delete;
  FullScreenAd& operator=(const FullScreenAd&) = delete;

  AdFormat format() const { return loaded_.format; }
  const std::string& adUnitId() const { return loaded_.adUnitId; }
  const ResponseInfo& GetResponseInfo() const { return loaded_.response; }
  // Not destroyed, not shown yet, not expired, and loaded in the running engine.
  bool CanShowAd() const;
  // Frees the ad; it can no longer be shown. An ad on screen stays there until it closes.
  void Destroy() { destroyed_ = true; }
  bool isDestroyed() const { return destroyed_; }
  bool wasShown() const { return shown_; }
  // What a house rewarded ad pays: one unit; the game decides what a reward is worth.
  static Reward HouseReward() { return Reward{"coins", 1}; }

  engine::Event<const AdValue&> OnAdPaid;
  engine::Event<> OnAdClicked;
  engine::Event<> OnAdImpressionRecorded;
  engine::Event<> OnAdFullScreenContentOpened;
  engine::Event<> OnAdFullScreenContentClosed;
  engine::Event<const AdError&> OnAdFullScreenContentFailed;

 protected:
  // Hands the ad to the network, which shows it or raises OnAdFullScreenContentFailed.
  // onReward (rewarded formats) runs once, when the ad has played to its end.
  void ShowWith(std::shared_ptr<FullScreenAd> self, std::function<void(const Reward&)> onReward);

 private:
  friend class HouseAdNetwork;
  LoadedAd loaded_;
  bool destroyed_ = false;
  bool shown_ = false;
};

}  // namespace ads
