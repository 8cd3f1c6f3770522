/*
 * Loads through the shared LoadAd path and shows with a null reward callback, as this format pays
 * nothing.
 */
#include "platform/ads/InterstitialAd.h"

#include "platform/ads/LoadAd.h"

namespace ads {

void InterstitialAd::Load(const std::string& adUnitId, const AdRequest& request,
                          LoadCallback done) {
  detail::LoadAd<InterstitialAd>(AdFormat::Interstitial, adUnitId, request, std::move(done));
}

void InterstitialAd::Show() {
  ShowWith(shared_from_this(), nullptr);
}

}  // namespace ads
