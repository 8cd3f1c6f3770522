/*
 * Runs a banner from request to impression. LoadAd hands a request to the network, and the answer
 * updates the view, raises the load event and then counts an impression if the banner can be seen;
 * Show repeats that last check for a banner that loaded while hidden. A view has to be owned by a
 * shared_ptr, as Create makes it, because answers find it through a weak pointer.
 */
#include "platform/ads/BannerView.h"

#include "platform/ads/HouseAdNetwork.h"

namespace ads {

namespace {
constexpr int64_t kBannerImpressionMicros = 200;
}

std::shared_ptr<BannerView> BannerView::Create(std::string adUnitId, AdSize size,
                                               AdPosition position) {
  auto view = std::make_shared<BannerView>(std::move(adUnitId), size, position);
  if (HouseAdNetwork* network = HouseAdNetwork::Running()) network->Track(view);
  return view;
}

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : adUnitId_(std::move(adUnitId)), size_(size), position_(position) {}

void BannerView::LoadAd(const AdRequest& request) {
  if (destroyed_) return;
  HouseAdNetwork* network = HouseAdNetwork::Running();
  if (!network) return;
  // After two calls in a row on a new view, only the answer carrying generation 2 is applied.
  uint64_t generation = ++loadGeneration_;
  std::weak_ptr<BannerView> weak = weak_from_this();
  network->RequestFill(AdFormat::Banner, adUnitId_, request,
                       [weak, generation](const HouseAdNetwork::FillResult& r) {
                         std::shared_ptr<BannerView> self = weak.lock();
                         if (!self || self->destroyed_ || self->loadGeneration_ != generation)
                           return;
                         // A failed reload leaves loaded_ and the earlier response alone, so an ad
                         // already on screen stays.
                         if (r.error) {
                           self->OnBannerAdLoadFailed.Raise(*r.error);
                           return;
                         }
                         self->loaded_ = true;
                         self->response_ = r.loaded.response;
                         self->impressionRecorded_ = false;
                         self->OnBannerAdLoaded.Raise();
                         self->RecordImpressionIfSeen();
                       });
}

void BannerView::RecordImpressionIfSeen() {
  if (!isOnScreen() || impressionRecorded_) return;
  // Set before raising, so a handler that calls Show does not count the same ad twice. A new
  // filled answer clears it; hiding and showing again does not.
  impressionRecorded_ = true;
  OnAdImpressionRecorded.Raise();
  OnAdPaid.Raise(AdValue{"USD", kBannerImpressionMicros});
}

void BannerView::Show() {
  if (destroyed_) return;
  hidden_ = false;
  RecordImpressionIfSeen();
}

void BannerView::Hide() {
  hidden_ = true;
}

void BannerView::Destroy() {
  destroyed_ = true;
}

void BannerView::Click() {
  if (!isOnScreen()) return;
  OnAdClicked.Raise();
  OnAdFullScreenContentOpened.Raise();
  OnAdFullScreenContentClosed.Raise();
}

}  // namespace ads
