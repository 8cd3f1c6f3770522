#pragma once
// A banner: a small ad standing at one of the screen's edges. Made at a position with a size,
// loaded with a request, then shown, hidden and destroyed. A loaded banner is on screen unless
// it has been hidden. Its seven events are raised by the house network.

#include <memory>
#include <string>

#include "platform/ads/AdTypes.h"
#include "platform/engine/core/Event.h"

namespace ads {

class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  static std::shared_ptr<BannerView> Create(std::string adUnitId, AdSize size, AdPosition position);
  BannerView(std::string adUnitId, AdSize size, AdPosition position);
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  // Asks for an ad; a view that already holds one asks for a fresh one. Answers with
  // OnBannerAdLoaded or OnBannerAdLoadFailed. Does nothing once destroyed.
  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  // Takes the view off the screen for good; later calls and pending answers do nothing.
  void Destroy();
  // The player taps the banner: clicked, then the landing page opens and closes again.
  void Click();

  const std::string& adUnitId() const { return adUnitId_; }
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }
  bool isLoaded() const { return loaded_; }
  bool isHidden() const { return hidden_; }
  bool isDestroyed() const { return destroyed_; }
  // Loaded, not hidden, not destroyed.
  bool isOnScreen() const { return loaded_ && !hidden_ && !destroyed_; }
  const ResponseInfo& GetResponseInfo() const { return response_; }

  engine::Event<> OnBannerAdLoaded;
  engine::Event<const LoadAdError&> OnBannerAdLoadFailed;
  engine::Event<const AdValue&> OnAdPaid;
  engine::Event<> OnAdClicked;
  engine::Event<> OnAdImpressionRecorded;
  engine::Event<> OnAdFullScreenContentOpened;
  engine::Event<> OnAdFullScreenContentClosed;

 private:
  friend class HouseAdNetwork;
  void RecordImpressionIfSeen();

  std::string adUnitId_;
  AdSize size_;
  AdPosition position_;
  ResponseInfo response_;
  bool loaded_ = false;
  bool hidden_ = false;
  bool destroyed_ = false;
  bool impressionRecorded_ = false;
  uint64_t loadGeneration_ = 0;  // answers to an older LoadAd are dropped
};

}  // namespace ads
