// The banner: at most one view, rebuilt whenever the requested position differs from the one it
// was made at, and hidden (never destroyed) when the game asks for that.

#include <fmt/format.h>

#include "game/services/AdMediation.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/MobileAds.h"

namespace game {

// The requested flag lets one request through and stays set after a successful load. It is cleared
// by DestroyBannerAd, by a failed load and when the banner's full-screen content closes.
void AdMediation::RequestBannerAd() {
  PrintStatus("Creating banner view");
  if (isRequestedBannerAdmob) return;
  isRequestedBannerAdmob = true;
  IsBannerLoadedAdmob = false;
  const DataCountainer& ids = dataContainer();
  // Stays requested: the next show request destroys and asks again.
  if (ids.bannerAdmobID.empty()) return;
  // DestroyBannerAd leaves the destroyed view in the pointer, so this is where the old view is
  // finally released.
  if (bannerView) {
    UnregisterBannerAds();
    bannerView->Destroy();
    bannerView.reset();
  }
  AdSizeBanner = ads::AdSize::Banner();
  // Records where this view is placed. ShowBannerAdAdmob compares it with adPosition to learn
  // whether the view still fits.
  LoadedBannerPosition = adPosition;
  ads::AdRequest request = CreateAdRequest();
  const std::string& unit = UnitFor(ids.BannerAdmobTestID, ids.bannerAdmobID);
  bannerView = ads::BannerView::Create(unit, AdSizeBanner, adPosition);
  engine::Ref<AdMediation> self = this;
  // Weak, so that the queued step does not keep a replaced view alive.
  std::weak_ptr<ads::BannerView> made = bannerView;
  ads::EventExecutor::ExecuteInUpdate(
      [self, made, request] {
        AdMediation* m = self.get();
        std::shared_ptr<ads::BannerView> view = made.lock();
        // A view replaced or destroyed meanwhile is not loaded; otherwise two pending steps
        // would load the newer view twice and add its handlers twice.
        if (!m || !view || view != m->bannerView || view->isDestroyed()) return;
        view->LoadAd(request);
        m->RegisterBannerAds();
      },
      handle());
  LogAdEvent("BannerRequested");
}

// Shows the existing view only if it has loaded and sits at the wanted position. Loaded at Top and
// then asked for elsewhere, it is destroyed and requested anew. A call during a load also takes
// that second path and starts over.
void AdMediation::ShowBannerAdAdmob() {
  if (IsBannerLoadedAdmob && adPosition == LoadedBannerPosition) {
    isBannerAdmobShowed = true;
    if (bannerView) bannerView->Show();
  } else {
    // Must come before the request: it clears the requested flag, without which RequestBannerAd
    // would return at its guard.
    DestroyBannerAd();
    RequestBannerAd();
  }
  LogAdEvent("BannerShowCalled");
}

// The view and its loaded flag are kept, so a later show at the same position needs no new load.
void AdMediation::HideBannerAdAdmob() {
  isBannerAdmobShowed = false;
  if (bannerView) bannerView->Hide();
  LogAdEvent("BannerHideCalled");
}

// Leaves IsBannerLoadedAdmob alone. Both present callers see to it, the show path through
// RequestBannerAd and the failure handler directly; a new caller has to do the same.
void AdMediation::DestroyBannerAd() {
  PrintStatus("Banner Destroyed");
  isBannerAdmobShowed = false;
  isRequestedBannerAdmob = false;
  if (bannerView) {
    UnregisterBannerAds();
    bannerView->Destroy();
  }
  LogAdEvent("BannerDestroyed");
}

// Needs a non-null bannerView, as does UnregisterBannerAds. The two lists must match, or a
// discarded view keeps a handler on this component.
void AdMediation::RegisterBannerAds() {
  ads::BannerView& v = *bannerView;
  v.OnBannerAdLoaded.Add(this, &AdMediation::Banner_OnBannerAdLoaded);
  v.OnBannerAdLoadFailed.Add(this, &AdMediation::Banner_OnBannerAdLoadFailed);
  v.OnAdPaid.Add(this, &AdMediation::Banner_OnAdPaid);
  v.OnAdClicked.Add(this, &AdMediation::Banner_OnAdClicked);
  v.OnAdImpressionRecorded.Add(this, &AdMediation::Banner_OnAdImpressionRecorded);
  v.OnAdFullScreenContentOpened.Add(this, &AdMediation::Banner_OnAdFullScreenContentOpened);
  v.OnAdFullScreenContentClosed.Add(this, &AdMediation::Banner_OnAdFullScreenContentClosed);
}

void AdMediation::UnregisterBannerAds() {
  ads::BannerView& v = *bannerView;
  v.OnBannerAdLoaded.Remove(this, &AdMediation::Banner_OnBannerAdLoaded);
  v.OnBannerAdLoadFailed.Remove(this, &AdMediation::Banner_OnBannerAdLoadFailed);
  v.OnAdPaid.Remove(this, &AdMediation::Banner_OnAdPaid);
  v.OnAdClicked.Remove(this, &AdMediation::Banner_OnAdClicked);
  v.OnAdImpressionRecorded.Remove(this, &AdMediation::Banner_OnAdImpressionRecorded);
  v.OnAdFullScreenContentOpened.Remove(this, &AdMediation::Banner_OnAdFullScreenContentOpened);
  v.OnAdFullScreenContentClosed.Remove(this, &AdMediation::Banner_OnAdFullScreenContentClosed);
}

// A loaded banner counts as shown straight away, without a call to ShowBannerAdAdmob. If
// BannerHideCalled is set by then, the view is hidden again at once and isBannerAdmobShowed ends
// up false.
void AdMediation::Banner_OnBannerAdLoaded() {
  const bool hideAsked = BannerHideCalled;
  isBannerAdmobShowed = true;
  IsBannerLoadedAdmob = true;
  if (hideAsked) {
    BannerHideCalled = true;
    HideBannerAdAdmob();
  }
  PrintStatus("banner loaded");
  LogAdEvent("BannerLoaded");
}

// Returns the format to its unrequested state and does not retry. The next show request finds no
// loaded banner and asks again.
void AdMediation::Banner_OnBannerAdLoadFailed(const ads::LoadAdError& loadAdError) {
  PrintStatus("Banner ad failed to load with error: " + loadAdError.GetMessage());
  isRequestedBannerAdmob = false;
  IsBannerLoadedAdmob = false;
  DestroyBannerAd();
  LogAdEvent("BannerFailedToLoad");
}

void AdMediation::Banner_OnAdPaid(const ads::AdValue& adValue) {
  PrintStatus(fmt::format("{0} (currency: {1}, value: {2}", "Banner ad received a paid event.",
                          adValue.CurrencyCode, adValue.Value));
  LogAdEvent("BannerPaidEvent");
}

void AdMediation::Banner_OnAdClicked() {}
void AdMediation::Banner_OnAdImpressionRecorded() {}
void AdMediation::Banner_OnAdFullScreenContentOpened() {}
// Lets RequestBannerAd through again, while the loaded flag and the view stay as they are.
void AdMediation::Banner_OnAdFullScreenContentClosed() {
  isRequestedBannerAdmob = false;
}

}  // namespace game
