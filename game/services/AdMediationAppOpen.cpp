// The app-open ad: at most one held; a used or failed one is dropped and not loaded again.

#include "game/services/AdMediation.h"
#include "platform/ads/AppOpenAd.h"
#include "platform/ads/MobileAds.h"

namespace game {

// There is no requested flag for this format: each call drops the ad in hand and starts a new
// load. The live id is tested even in a development build, so an empty live id stops the test unit
// from loading too.
void AdMediation::LoadAppOpen() {
  PrintStatus("Loading AppOpenAd");
  const DataCountainer& ids = dataContainer();
  if (ids.appOpenAdmobID.empty()) return;
  if (appOpenAd) {
    // The handlers come off before Destroy, so that nothing the old ad still raises reaches this
    // component.
    UnRegisterAppClosedEventHandlers(*appOpenAd);
    appOpenAd->Destroy();
    appOpenAd.reset();
  }
  ads::AdRequest request = CreateAdRequest();
  // A copy, not a reference: the queued step reads it later, when the facade that owns the ids may
  // be gone.
  std::string unit = UnitFor(ids.AppOpenAdmobTestID, ids.appOpenAdmobID);
  engine::Ref<AdMediation> self = this;
  ads::EventExecutor::ExecuteInUpdate(
      [self, unit, request] {
        ads::AppOpenAd::Load(
            unit, request,
            [self](std::shared_ptr<ads::AppOpenAd> ad, const ads::LoadAdError* error) {
              if (AdMediation* m = self.get()) m->OnAppOpenLoaded(std::move(ad), error);
            });
      },
      handle());
}

// Success needs both an ad and no error. A failure is only reported, so the format stays empty
// until LoadAppOpen is called again.
void AdMediation::OnAppOpenLoaded(std::shared_ptr<ads::AppOpenAd> ad,
                                  const ads::LoadAdError* error) {
  if (!ad || error) {
    PrintStatus("App open ad failed to load an ad with error : " +
                (error ? error->ToString() : std::string()));
    return;
  }
  PrintStatus("App open ad loaded with response : " + ad->GetResponseInfo().ToString());
  // Nothing stops a second load while one is under way; the ad it replaces goes quietly
  // instead of staying around with our handlers on it.
  if (appOpenAd && appOpenAd != ad) {
    UnRegisterAppClosedEventHandlers(*appOpenAd);
    appOpenAd->Destroy();
  }
  // Ownership moves to the member and leaves the parameter empty, which is why the handlers are
  // attached through appOpenAd.
  appOpenAd = std::move(ad);
  RegisterAppOpenEventHandlers(*appOpenAd);
}

// Holding an ad is not enough, since the SDK may refuse to show one that it did load.
bool AdMediation::IsAdAvailable() const {
  return appOpenAd && appOpenAd->CanShowAd();
}

// Does nothing when no showable ad is held; it neither waits for one nor starts a load.
void AdMediation::ShowAppOpen() {
  if (appOpenAd && appOpenAd->CanShowAd()) appOpenAd->Show();
}

// Each state change is reported, but only the foreground shows an ad: 1 queues a step that calls
// ShowAppOpen, while 0 queues one that does nothing.
void AdMediation::OnAppStateChanged(int state) {
  auto appState = static_cast<ads::AppState>(state);
  PrintStatus("App State is " + std::string(ads::AppStateName(appState)));
  engine::Ref<AdMediation> self = this;
  ads::EventExecutor::ExecuteInUpdate(
      [self, appState] {
        AdMediation* m = self.get();
        if (m && appState == ads::AppState::Foreground) m->ShowAppOpen();
      },
      handle());
}

// Called when the ad closes or fails to show. Afterwards appOpenAd is null, so ShowAppOpen has no
// effect until another load succeeds.
void AdMediation::DestroyAppOpenAd() {
  if (!appOpenAd) return;
  appOpenAd->Destroy();
  appOpenAd.reset();
}

// Must stay the exact mirror of UnRegisterAppClosedEventHandlers. A handler added only here would
// remain on an ad that a newer one replaces.
void AdMediation::RegisterAppOpenEventHandlers(ads::AppOpenAd& appOpen) {
  appOpen.OnAdClicked.Add(this, &AdMediation::AppOpen_OnAdClicked);
  appOpen.OnAdFullScreenContentClosed.Add(this, &AdMediation::AppOpen_OnAdFullScreenContentClosed);
  appOpen.OnAdFullScreenContentFailed.Add(this, &AdMediation::AppOpen_OnAdFullScreenContentFailed);
  appOpen.OnAdFullScreenContentOpened.Add(this, &AdMediation::AppOpen_OnAdFullScreenContentOpened);
  appOpen.OnAdImpressionRecorded.Add(this, &AdMediation::AppOpen_OnAdImpressionRecorded);
  appOpen.OnAdPaid.Add(this, &AdMediation::AppOpen_OnAdPaid);
}

void AdMediation::UnRegisterAppClosedEventHandlers(ads::AppOpenAd& appOpen) {
  appOpen.OnAdClicked.Remove(this, &AdMediation::AppOpen_OnAdClicked);
  appOpen.OnAdFullScreenContentClosed.Remove(this,
                                             &AdMediation::AppOpen_OnAdFullScreenContentClosed);
  appOpen.OnAdFullScreenContentFailed.Remove(this,
                                             &AdMediation::AppOpen_OnAdFullScreenContentFailed);
  appOpen.OnAdFullScreenContentOpened.Remove(this,
                                             &AdMediation::AppOpen_OnAdFullScreenContentOpened);
  appOpen.OnAdImpressionRecorded.Remove(this, &AdMediation::AppOpen_OnAdImpressionRecorded);
  appOpen.OnAdPaid.Remove(this, &AdMediation::AppOpen_OnAdPaid);
}

void AdMediation::AppOpen_OnAdPaid(const ads::AdValue&) {
  PrintStatus("App Open Paid Event");
}

void AdMediation::AppOpen_OnAdImpressionRecorded() {
  PrintStatus("App Open Impression Recorded");
}

void AdMediation::AppOpen_OnAdFullScreenContentOpened() {
  isAppOPenShowingAd = true;
  PrintStatus("App Open Content Opened");
}

// This is a failure to show an ad that had loaded; load failures go to OnAppOpenLoaded. The ad is
// given up without a second attempt.
void AdMediation::AppOpen_OnAdFullScreenContentFailed(const ads::AdError& obj) {
  PrintStatus("Load error string: " + obj.GetCause().ToString());
  PrintStatus("App Open Content Failed");
  DestroyAppOpenAd();
}

// A closed ad is spent, so it is dropped at once. Coming back to the foreground then shows nothing
// until LoadAppOpen has brought a new one.
void AdMediation::AppOpen_OnAdFullScreenContentClosed() {
  isAppOPenShowingAd = false;
  DestroyAppOpenAd();
  PrintStatus("App Open Content Closed");
}

void AdMediation::AppOpen_OnAdClicked() {
  PrintStatus("App Open AD Clicked");
}

}  // namespace game
