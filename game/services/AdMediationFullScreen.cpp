// The interstitial (the priority interstitial), the rewarded ad and the rewarded interstitial.
// A requested flag guards each load against a second request until the ad is used up or the
// load fails; a loaded flag tells the facade that an ad can be shown.

#include <fmt/format.h>

#include "game/services/AdMediation.h"
#include "game/services/GenericSingletonClass.h"
#include "game/services/TavrinSDK.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/MobileAds.h"
#include "platform/ads/RewardedAd.h"
#include "platform/ads/RewardedInterstitialAd.h"
#include "platform/engine/core/Log.h"

namespace game {

// ------------------------------------------------------------------ interstitial

void AdMediation::RequestPriorityIntersitialOnCloseEvent() {
  // The public way in for the facade; the guards of LoadPriorityInterstitialAd still apply, so
  // repeated calls are harmless.
  LoadPriorityInterstitialAd();
}

// The bound check comes before the requested flag is touched, so a call that is too early leaves
// the format free for a later one. Once set, the flag stays on through the load and for as long as
// the ad is held. A failed load, a failed show, a refused show or the close clears it.
void AdMediation::LoadPriorityInterstitialAd() {
  if (!unitsBound()) return DropBeforeInit("interstitial");
  if (isPriorityIntersitialRequested) return;
  isPriorityIntersitialRequested = true;
  IsPriorityIntersitialLoadedAdmob = false;
  const DataCountainer& ids = dataContainer();
  // Stays requested for the rest of the run: there is no unit to load from.
  if (ids.priority_interAdmobID.empty()) return;
  // An ad left from an earlier round, spent or refused by the SDK, is destroyed here before its
  // successor is loaded.
  if (priority_interstitialAd) {
    priority_interstitialAd->Destroy();
    priority_interstitialAd.reset();
  }
  PrintStatus("Loading the Priority interstitial ad.");
  ads::AdRequest request = CreateAdRequest();
  // In a development build the priority interstitial uses the general interstitial test id, as the
  // two have no separate ones. The string is copied for the queued step.
  std::string unit = UnitFor(ids.InterAdmobTestID, ids.priority_interAdmobID);
  engine::Ref<AdMediation> self = this;
  ads::EventExecutor::ExecuteInUpdate(
      [self, unit, request] {
        ads::InterstitialAd::Load(
            unit, request,
            [self](std::shared_ptr<ads::InterstitialAd> ad, const ads::LoadAdError* error) {
              if (AdMediation* m = self.get())
                m->OnPriorityInterstitialLoaded(std::move(ad), error);
            });
      },
      handle());
  // Counts the request, not its result: it is logged as soon as the load is queued.
  LogAdEvent("PriorityInterRequested");
}

// Takes over the ad only if there is one and no error came with it. On success the requested flag
// stays set, which keeps further loads out while this ad waits to be shown.
void AdMediation::OnPriorityInterstitialLoaded(std::shared_ptr<ads::InterstitialAd> ad,
                                               const ads::LoadAdError* error) {
  if (ad && !error) {
    PrintStatus("Priority Interstitial ad loaded with response : " +
                ad->GetResponseInfo().ToString());
    // Only one load is ever under way, but should two answer, the older ad goes quietly.
    if (priority_interstitialAd && priority_interstitialAd != ad) {
      UnRegisterPriority_InterAdEvents(*priority_interstitialAd);
      priority_interstitialAd->Destroy();
    }
    priority_interstitialAd = std::move(ad);
    IsPriorityIntersitialLoadedAdmob = true;
    // Uses the member, because the parameter is empty after the move.
    RegisterPriorityInterAdEvents(*priority_interstitialAd);
    return;
  }
  PrintStatus("Priority Interstitial ad failed to load an ad with error : " +
              (error ? error->ToString() : std::string()));
  // Both flags are cleared so that a later request gets through; no retry starts here.
  IsPriorityIntersitialLoadedAdmob = false;
  isPriorityIntersitialRequested = false;
}

// After a successful show the flags stay as they are until the close or failure event resets them.
// Without a showable ad both are cleared, so that the next load request can replace what is held.
void AdMediation::Priority_ShowInterstitialAdmob() {
  if (priority_interstitialAd && priority_interstitialAd->CanShowAd()) {
    priority_interstitialAd->Show();
    PrintStatus("Priority Admob interstitial shown");
    LogAdEvent("PriorityInterShow");
    return;
  }
  IsPriorityIntersitialLoadedAdmob = false;
  isPriorityIntersitialRequested = false;
  engine::Log::Info("Priority Inter AD cannot be loaded");
}

// Keep in step with UnRegisterPriority_InterAdEvents, entry for entry. Removal needs the same
// object and method as the adding did.
void AdMediation::RegisterPriorityInterAdEvents(ads::InterstitialAd& interAd) {
  interAd.OnAdPaid.Add(this, &AdMediation::Priority_InterAd_OnAdPaid);
  interAd.OnAdClicked.Add(this, &AdMediation::Priority_InterAd_OnAdClicked);
  interAd.OnAdImpressionRecorded.Add(this, &AdMediation::Priority_InterAd_OnAdImpressionRecorded);
  interAd.OnAdFullScreenContentOpened.Add(
      this, &AdMediation::Priority_InterAd_OnAdFullScreenContentOpened);
  interAd.OnAdFullScreenContentClosed.Add(
      this, &AdMediation::Priority_InterAd_OnAdFullScreenContentClosed);
  interAd.OnAdFullScreenContentFailed.Add(
      this, &AdMediation::Priority_InterAd_OnAdFullScreenContentFailed);
}

void AdMediation::UnRegisterPriority_InterAdEvents(ads::InterstitialAd& interAd) {
  interAd.OnAdPaid.Remove(this, &AdMediation::Priority_InterAd_OnAdPaid);
  interAd.OnAdClicked.Remove(this, &AdMediation::Priority_InterAd_OnAdClicked);
  interAd.OnAdImpressionRecorded.Remove(this,
                                        &AdMediation::Priority_InterAd_OnAdImpressionRecorded);
  interAd.OnAdFullScreenContentOpened.Remove(
      this, &AdMediation::Priority_InterAd_OnAdFullScreenContentOpened);
  interAd.OnAdFullScreenContentClosed.Remove(
      this, &AdMediation::Priority_InterAd_OnAdFullScreenContentClosed);
  interAd.OnAdFullScreenContentFailed.Remove(
      this, &AdMediation::Priority_InterAd_OnAdFullScreenContentFailed);
}

void AdMediation::Priority_InterAd_OnAdPaid(const ads::AdValue&) {
  PrintStatus("Priority Interstitial Paid Event");
  LogAdEvent("PriorityInterPaid");
}

void AdMediation::Priority_InterAd_OnAdClicked() {
  PrintStatus("Priority Interstitial Clicked");
}

void AdMediation::Priority_InterAd_OnAdImpressionRecorded() {
  PrintStatus("Priority Interstitial Impression Recorded");
}

void AdMediation::Priority_InterAd_OnAdFullScreenContentOpened() {
  PrintStatus("Priority Interstitial Opened");
  LogAdEvent("PriorityInterOpen");
}

// Closing one ad loads the next, which keeps an interstitial in stock without the game asking.
void AdMediation::Priority_InterAd_OnAdFullScreenContentClosed() {
  PrintStatus("Priority Interstitial Closed");
  IsPriorityIntersitialLoadedAdmob = false;
  // Has to be cleared before the load below, whose guard would otherwise return at once and end
  // the chain of reloads.
  isPriorityIntersitialRequested = false;
  // The load below destroys this ad, so its handlers are taken off first.
  if (priority_interstitialAd) UnRegisterPriority_InterAdEvents(*priority_interstitialAd);
  LoadPriorityInterstitialAd();
}

// Unlike the close, a failed show starts no new load. The ad is dropped and the format waits for
// the next request.
void AdMediation::Priority_InterAd_OnAdFullScreenContentFailed(const ads::AdError&) {
  PrintStatus("Priority Interstitial Failed");
  if (priority_interstitialAd) UnRegisterPriority_InterAdEvents(*priority_interstitialAd);
  IsPriorityIntersitialLoadedAdmob = false;
  isPriorityIntersitialRequested = false;
  if (priority_interstitialAd) {
    priority_interstitialAd->Destroy();
    priority_interstitialAd.reset();
  }
  LogAdEvent("PriorityInterFailed");
}

// Only logs. The callers return through it before changing a flag.
void AdMediation::DropBeforeInit(std::string_view format) {
  // Marked as requested with no unit to load from, the format would stay blocked for the run.
  engine::Log::Info("ads: a {} load was asked for before the mediation started; dropped", format);
}

// ------------------------------------------------------------------ rewarded

void AdMediation::RequestRewardedAdAdmob() {
  // Follows the same scheme as the priority interstitial: bound check, requested flag, empty-id
  // check, then a queued load. The order matters, because an early call must not set the flag.
  if (!unitsBound()) return DropBeforeInit("rewarded");
  if (isRewardedAdRequested) return;
  isRewardedAdRequested = true;
  IsRewardAdLoadedAdmob = false;
  const DataCountainer& ids = dataContainer();
  // Stays requested for the rest of the run: there is no unit to load from.
  if (ids.rewardAdmobID.empty()) return;
  // The close, failure and stale-ad paths leave the old ad in rewardedAd with its handlers already
  // removed; it is destroyed and released here.
  if (rewardedAd) {
    rewardedAd->Destroy();
    rewardedAd.reset();
  }
  PrintStatus("Loading the rewarded ad.");
  ads::AdRequest request = CreateAdRequest();
  // Copied by value, since the queued step and the load inside it run after this function has
  // returned.
  std::string unit = UnitFor(ids.RewardAdmobTestID, ids.rewardAdmobID);
  engine::Ref<AdMediation> self = this;
  ads::EventExecutor::ExecuteInUpdate(
      [self, unit, request] {
        ads::RewardedAd::Load(
            unit, request,
            [self](std::shared_ptr<ads::RewardedAd> ad, const ads::LoadAdError* error) {
              if (AdMediation* m = self.get()) m->OnRewardedAdLoaded(std::move(ad), error);
            });
      },
      handle());
  LogAdEvent("RewardedRequested");
}

// A second name for the same request, with the same guards.
void AdMediation::LoadRewaredAdAdmob() {
  RequestRewardedAdAdmob();
}

// A success leaves isRewardedAdRequested set until the ad is used up, fails to show or goes stale.
// A failure clears both flags and waits for the next request.
void AdMediation::OnRewardedAdLoaded(std::shared_ptr<ads::RewardedAd> ad,
                                     const ads::LoadAdError* error) {
  if (ad && !error) {
    PrintStatus("Rewarded ad loaded with response : " + ad->GetResponseInfo().ToString());
    // Covers two answers arriving one after the other: the older ad loses its handlers and is
    // destroyed before the newer one takes its place.
    if (rewardedAd && rewardedAd != ad) {
      UnRegisterRewardedEvents(*rewardedAd);
      rewardedAd->Destroy();
    }
    rewardedAd = std::move(ad);
    IsRewardAdLoadedAdmob = true;
    RegisterRewardedEvents(*rewardedAd);
    return;
  }
  PrintStatus("Rewarded ad failed to load an ad with error : " +
              (error ? error->ToString() : std::string()));
  IsRewardAdLoadedAdmob = false;
  isRewardedAdRequested = false;
}

// Acts only on an ad that is loaded, was never shown and is now refused by the SDK. An ad already
// shown is left to its close and failure handlers, which request the successor themselves;
// replacing it here would pull it away while it may still be on screen.
void AdMediation::DropStaleRewardedAd() {
  if (!IsRewardAdLoadedAdmob || !rewardedAd || rewardedAd->wasShown() || rewardedAd->CanShowAd())
    return;
  PrintStatus("Rewarded ad can no longer be shown; loading another");
  UnRegisterRewardedEvents(*rewardedAd);
  // Cleared first, or the request below would take the old load for one still in force and return.
  isRewardedAdRequested = false;
  IsRewardAdLoadedAdmob = false;
  RequestRewardedAdAdmob();
}

// A stale ad is replaced before the check, not after. The replacement needs time to load, so this
// call then shows nothing and a later one can show the new ad.
void AdMediation::ShowRewardAdAdmob() {
  DropStaleRewardedAd();
  if (!rewardedAd || !rewardedAd->CanShowAd()) return;
  engine::Ref<AdMediation> self = this;
  // The reward arrives through this callback and not through the event handlers, so a player who
  // closes the ad too early gets only the close event.
  rewardedAd->Show([self](const ads::Reward& reward) {
    if (AdMediation* m = self.get()) m->RewardedAd_OnReward(reward);
  });
}

// Without a listener on OnRewardAdReward the reward leaves no trace: no flag, no status line and
// no analytics event.
void AdMediation::RewardedAd_OnReward(const ads::Reward&) {
  TavrinSDK* sdk = GenericSingletonClass<TavrinSDK>::Instance();
  if (sdk->OnRewardAdReward.empty()) return;
  sdk->OnRewardAdReward.Raise();
  // Set after the listeners have run, so they still find the old value. The close handler sets it
  // back to false.
  isRewardSuccess = true;
  PrintStatus("Reward Granted");
  LogAdEvent("RewardedGranted");
}

// Needs the same entries as UnRegisterRewardedEvents. The reward itself is not among them, since
// it is passed to Show.
void AdMediation::RegisterRewardedEvents(ads::RewardedAd& ad) {
  ad.OnAdPaid.Add(this, &AdMediation::RewardedAd_OnAdPaid);
  ad.OnAdClicked.Add(this, &AdMediation::RewardedAd_OnAdClicked);
  ad.OnAdImpressionRecorded.Add(this, &AdMediation::RewardedAd_OnAdImpressionRecorded);
  ad.OnAdFullScreenContentOpened.Add(this, &AdMediation::RewardedAd_OnAdFullScreenContentOpened);
  ad.OnAdFullScreenContentClosed.Add(this, &AdMediation::RewardedAd_OnAdFullScreenContentClosed);
  ad.OnAdFullScreenContentFailed.Add(this, &AdMediation::RewardedAd_OnAdFullScreenContentFailed);
}

void AdMediation::UnRegisterRewardedEvents(ads::RewardedAd& ad) {
  ad.OnAdPaid.Remove(this, &AdMediation::RewardedAd_OnAdPaid);
  ad.OnAdClicked.Remove(this, &AdMediation::RewardedAd_OnAdClicked);
  ad.OnAdImpressionRecorded.Remove(this, &AdMediation::RewardedAd_OnAdImpressionRecorded);
  ad.OnAdFullScreenContentOpened.Remove(this, &AdMediation::RewardedAd_OnAdFullScreenContentOpened);
  ad.OnAdFullScreenContentClosed.Remove(this, &AdMediation::RewardedAd_OnAdFullScreenContentClosed);
  ad.OnAdFullScreenContentFailed.Remove(this, &AdMediation::RewardedAd_OnAdFullScreenContentFailed);
}

void AdMediation::RewardedAd_OnAdPaid(const ads::AdValue&) {
  PrintStatus("Rewarded Ad Paid");
  LogAdEvent("RewardedPaid");
}

void AdMediation::RewardedAd_OnAdClicked() {
  PrintStatus("Rewarded Clicked");
}

void AdMediation::RewardedAd_OnAdImpressionRecorded() {
  PrintStatus("Rewarded Impression Recorded");
}

void AdMediation::RewardedAd_OnAdFullScreenContentOpened() {
  PrintStatus("Rewarded Opened");
  LogAdEvent("RewardedOpened");
}

// The flags are reset and the handlers removed before the request, which would be refused by its
// guard otherwise and which destroys the old ad. Since the request logs its own event,
// "RewardedRequested" is logged ahead of "RewardedClosed".
void AdMediation::RewardedAd_OnAdFullScreenContentClosed() {
  isRewardedAdRequested = false;
  isRewardSuccess = false;
  IsRewardAdLoadedAdmob = false;
  if (rewardedAd) UnRegisterRewardedEvents(*rewardedAd);
  RequestRewardedAdAdmob();
  LogAdEvent("RewardedClosed");
}

// Unlike the priority interstitial, a rewarded ad that fails to show is replaced at once, in the
// same order of steps as the close.
void AdMediation::RewardedAd_OnAdFullScreenContentFailed(const ads::AdError&) {
  PrintStatus("Rewarded Failed");
  isRewardedAdRequested = false;
  IsRewardAdLoadedAdmob = false;
  if (rewardedAd) UnRegisterRewardedEvents(*rewardedAd);
  RequestRewardedAdAdmob();
  LogAdEvent("RewardedFailed");
}

// ------------------------------------------------------------------ rewarded interstitial

void AdMediation::LoadRewardedInterstitial() {
  // This format is not part of the start-up loads, so nothing is loaded until this is called.
  RequestRewardedInterstitial();
}

void AdMediation::RequestRewardedInterstitial() {
  if (!unitsBound()) return DropBeforeInit("rewarded interstitial");
  if (isRewardedInterRequested) return;
  isRewardedInterRequested = true;
  // Both flags are settled before Load is called, so that its answer, however soon it comes, is
  // not overwritten.
  isRewardedInterLoaded = false;
  const DataCountainer& ids = dataContainer();
  if (isDebugBuild_) PrintStatus("Rewarded Inter requested:" + ids.RewardedInterstitialAdmobTestID);
  std::string unit = UnitFor(ids.RewardedInterstitialAdmobTestID, ids.rewardedInterAdmobID);
  engine::Ref<AdMediation> self = this;
  // Called directly, where the other formats queue their load through the executor.
  ads::RewardedInterstitialAd::Load(
      unit, CreateAdRequest(),
      [self](std::shared_ptr<ads::RewardedInterstitialAd> ad, const ads::LoadAdError* error) {
        if (AdMediation* m = self.get()) m->OnRewardedInterstitialLoaded(std::move(ad), error);
      });
}

// Tells three outcomes apart: an error, no ad without an error, and a usable ad. The error is
// tested first because only it carries a message to report.
void AdMediation::OnRewardedInterstitialLoaded(std::shared_ptr<ads::RewardedInterstitialAd> ad,
                                               const ads::LoadAdError* error) {
  if (error) {
    PrintStatus("Rewarded intersitial ad failed to load with error: " + error->GetMessage());
    HandleAdFailedToPresent();
    return;
  }
  if (!ad) {
    PrintStatus("Rewarded intersitial ad failed to load.");
    HandleAdFailedToPresent();
    return;
  }
  PrintStatus("Rewarded interstitial ad loaded.");
  // The ad it replaces is used up; its handlers go with it.
  if (rewardedInterstitialAd && rewardedInterstitialAd != ad)
    UnRegisterRewardedInterEvents(*rewardedInterstitialAd);
  // Assigning releases this component's hold on the replaced ad; there is no explicit Destroy as
  // in the other formats.
  rewardedInterstitialAd = std::move(ad);
  isRewardedInterLoaded = true;
  RegisterRewardedInterEvents(*rewardedInterstitialAd);
}

// Serves failed loads as well as failed shows, so its status line appears for both. It frees the
// format for a new request but starts none.
void AdMediation::HandleAdFailedToPresent() {
  isRewardedInterRequested = false;
  isRewardedInterLoaded = false;
  PrintStatus("Rewarded interstitial ad has failed to present.");
}

// The pointer is null until the first load has succeeded, and only that is checked here; the rest
// is left to the SDK's Show.
void AdMediation::ShowRewardedInterstitialAdmob() {
  if (!rewardedInterstitialAd) {
    PrintStatus("Rewarded Interstitial ad is not ready yet.");
    return;
  }
  engine::Ref<AdMediation> self = this;
  rewardedInterstitialAd->Show([self](const ads::Reward& reward) {
    if (AdMediation* m = self.get()) m->userEarnedRewardCallback(reward);
  });
}

void AdMediation::userEarnedRewardCallback(const ads::Reward&) {
  PrintStatus("User win reward");
  TavrinSDK* sdk = GenericSingletonClass<TavrinSDK>::Instance();
  // The same event as for the rewarded ad, so a listener cannot tell from it which format paid
  // out.
  if (!sdk->OnRewardAdReward.empty()) sdk->OnRewardAdReward.Raise();
  // Cleared as soon as the reward is earned, without waiting for the close, so the next load can
  // be requested already. The close handler clears them again, which changes nothing unless a new
  // load was requested in between.
  isRewardedInterRequested = false;
  isRewardedInterLoaded = false;
}

// Mirrors UnRegisterRewardedInterEvents, which runs when a newer ad replaces this one and not when
// it closes.
void AdMediation::RegisterRewardedInterEvents(ads::RewardedInterstitialAd& ad) {
  ad.OnAdFullScreenContentOpened.Add(this, &AdMediation::RewardedInter_OnAdFullScreenContentOpened);
  ad.OnAdFullScreenContentClosed.Add(this, &AdMediation::RewardedInter_OnAdFullScreenContentClosed);
  ad.OnAdImpressionRecorded.Add(this, &AdMediation::RewardedInter_OnAdImpressionRecorded);
  ad.OnAdClicked.Add(this, &AdMediation::RewardedInter_OnAdClicked);
  ad.OnAdFullScreenContentFailed.Add(this, &AdMediation::RewardedInter_OnAdFullScreenContentFailed);
  ad.OnAdPaid.Add(this, &AdMediation::RewardedInter_OnAdPaid);
}

void AdMediation::UnRegisterRewardedInterEvents(ads::RewardedInterstitialAd& ad) {
  ad.OnAdFullScreenContentOpened.Remove(this,
                                        &AdMediation::RewardedInter_OnAdFullScreenContentOpened);
  ad.OnAdFullScreenContentClosed.Remove(this,
                                        &AdMediation::RewardedInter_OnAdFullScreenContentClosed);
  ad.OnAdImpressionRecorded.Remove(this, &AdMediation::RewardedInter_OnAdImpressionRecorded);
  ad.OnAdClicked.Remove(this, &AdMediation::RewardedInter_OnAdClicked);
  ad.OnAdFullScreenContentFailed.Remove(this,
                                        &AdMediation::RewardedInter_OnAdFullScreenContentFailed);
  ad.OnAdPaid.Remove(this, &AdMediation::RewardedInter_OnAdPaid);
}

void AdMediation::RewardedInter_OnAdFullScreenContentOpened() {
  PrintStatus("Rewarded intersitial ad opening.");
}

// Only frees the format. Unlike the other two full-screen formats here, it does not load a
// successor, so the game has to call LoadRewardedInterstitial.
void AdMediation::RewardedInter_OnAdFullScreenContentClosed() {
  PrintStatus("Rewarded intersitial ad closed.");
  // Closed before its reward, the ad is still used up; without this the format would stay
  // requested and never load again.
  isRewardedInterRequested = false;
  isRewardedInterLoaded = false;
}

void AdMediation::RewardedInter_OnAdImpressionRecorded() {
  PrintStatus("Rewarded intersitial ad recorded an impression.");
}

void AdMediation::RewardedInter_OnAdClicked() {
  PrintStatus("Rewarded intersitial ad recorded a click.");
}

// The ad object stays in rewardedInterstitialAd after a failed show; only the flags change, and
// the next successful load replaces it.
void AdMediation::RewardedInter_OnAdFullScreenContentFailed(const ads::AdError& error) {
  PrintStatus("Rewarded intersitial ad failed to show with error: " + error.GetMessage());
  // Same reason as the close: a failed ad must not hold the format as requested.
  HandleAdFailedToPresent();
}

// Reports the currency code and the value just as the SDK delivers them. It writes a status line
// only, while the paid events of the two other formats here also go to analytics.
void AdMediation::RewardedInter_OnAdPaid(const ads::AdValue& adValue) {
  PrintStatus(fmt::format("{0} (currency: {1}, value: {2}",
                          "Rewarded intersitial ad received a paid event.", adValue.CurrencyCode,
                          adValue.Value));
}

}  // namespace game
