#pragma once
// The component that talks to the ads SDK for the ad facade (TavrinSDK) on the same scene
// object: start-up with consent and the adapters' report, then each format's load, show and
// event handling. Every step writes a "TN>> " status line; ad events go to analytics as "Ads_...".

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "game/services/DataCountainer.h"
#include "platform/ads/AdTypes.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Coroutine.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace ads {
class AppOpenAd;
class BannerView;
class InterstitialAd;
class RewardedAd;
class RewardedInterstitialAd;
}  // namespace ads

namespace game {

class TavrinSDK;

class AdMediation : public engine::Behaviour {
  KC_TYPE(AdMediation)

 public:
  AdMediation();
  ~AdMediation() override;
  static void Describe(engine::TypeBuilder<AdMediation>& t);

  // --- start-up ---
  // Consent, test or live units, the SDK's options and its start; the facade calls it once.
  void Init();
  void OpenAdInspector();

  // --- banner ---
  void RequestBannerAd();
  void ShowBannerAdAdmob();
  void HideBannerAdAdmob();

  // --- interstitial, rewarded, rewarded interstitial ---
  void RequestPriorityIntersitialOnCloseEvent();
  void Priority_ShowInterstitialAdmob();
  void RequestRewardedAdAdmob();
  void LoadRewaredAdAdmob();
  void ShowRewardAdAdmob();
  // A loaded rewarded ad that the SDK will no longer show (it expired before anyone asked for
  // it) is dropped and another requested, so that the loaded flag never stands for a dead ad.
  void DropStaleRewardedAd();
  void LoadRewardedInterstitial();
  void ShowRewardedInterstitialAdmob();

  // --- app-open ---
  void LoadAppOpen();
  void ShowAppOpen();
  // The SDK's app-state code: background 0, foreground 1.
  void OnAppStateChanged(int state);

  // The ad-unit ids: the facade's, bound by Init (none before, or once the facade is gone).
  const DataCountainer& dataContainer() const;
  // Whether Init has bound the ids. A load asked for before that is dropped, flag untouched: the
  // facade's availability check asks again once the mediation runs.
  bool unitsBound() const;
  bool isDebugBuild() const { return isDebugBuild_; }

  bool isBannerAdmobShowed = false;
  bool BannerHideCalled = false;
  bool IsBannerLoadedAdmob = false;
  bool IsBannerLoadedAdmob_P = false;
  bool IsLoadedMrecAdmob = false;
  bool MrecHideCalled = false;
  ads::AdPosition adPosition = ads::AdPosition::Top;
  ads::AdPosition LoadedBannerPosition = ads::AdPosition::Top;
  bool IsRewardAdLoadedAdmob = false;
  bool isRewardedInterLoaded = false;

  // A reward hook a scene may set; no operation reads it.
  std::function<void(const ads::Reward&)> userEarnedReward;

 private:
  void DropBeforeInit(std::string_view format);
  void PrintStatus(std::string_view message);
  static std::string StringConcat(std::string_view a, std::string_view b, std::string_view c);
  static ads::AdRequest CreateAdRequest();
  void SetConsetsForAllAdapters();
  void HandleInitCompleteAction(const ads::InitializationStatus& initstatus);
  void CheckAdapterInitilization(const ads::InitializationStatus& initStatus);
  engine::Routine LoadAdsPreodically();
  // "Ads_" + name, with no value.
  void LogAdEvent(std::string_view name);

  // banner
  void DestroyBannerAd();
  void UnregisterBannerAds();
  void RegisterBannerAds();
  void Banner_OnBannerAdLoaded();
  void Banner_OnBannerAdLoadFailed(const ads::LoadAdError& loadAdError);
  void Banner_OnAdPaid(const ads::AdValue& adValue);
  void Banner_OnAdClicked();
  void Banner_OnAdImpressionRecorded();
  void Banner_OnAdFullScreenContentOpened();
  void Banner_OnAdFullScreenContentClosed();

  // interstitial
  void LoadPriorityInterstitialAd();
  void OnPriorityInterstitialLoaded(std::shared_ptr<ads::InterstitialAd> ad,
                                    const ads::LoadAdError* error);
  void RegisterPriorityInterAdEvents(ads::InterstitialAd& interAd);
  void UnRegisterPriority_InterAdEvents(ads::InterstitialAd& interAd);
  void Priority_InterAd_OnAdPaid(const ads::AdValue& obj);
  void Priority_InterAd_OnAdClicked();
  void Priority_InterAd_OnAdImpressionRecorded();
  void Priority_InterAd_OnAdFullScreenContentOpened();
  void Priority_InterAd_OnAdFullScreenContentClosed();
  void Priority_InterAd_OnAdFullScreenContentFailed(const ads::AdError& obj);

  // rewarded
  void OnRewardedAdLoaded(std::shared_ptr<ads::RewardedAd> ad, const ads::LoadAdError* error);
  void RegisterRewardedEvents(ads::RewardedAd& ad);
  void UnRegisterRewardedEvents(ads::RewardedAd& ad);
  void RewardedAd_OnReward(const ads::Reward& reward);
  void RewardedAd_OnAdPaid(const ads::AdValue& obj);
  void RewardedAd_OnAdClicked();
  void RewardedAd_OnAdImpressionRecorded();
  void RewardedAd_OnAdFullScreenContentOpened();
  void RewardedAd_OnAdFullScreenContentClosed();
  void RewardedAd_OnAdFullScreenContentFailed(const ads::AdError& obj);

  // rewarded interstitial
  void RequestRewardedInterstitial();
  void OnRewardedInterstitialLoaded(std::shared_ptr<ads::RewardedInterstitialAd> ad,
                                    const ads::LoadAdError* error);
  void RegisterRewardedInterEvents(ads::RewardedInterstitialAd& ad);
  void UnRegisterRewardedInterEvents(ads::RewardedInterstitialAd& ad);
  void HandleAdFailedToPresent();
  void userEarnedRewardCallback(const ads::Reward& reward);
  void RewardedInter_OnAdFullScreenContentOpened();
  void RewardedInter_OnAdFullScreenContentClosed();
  void RewardedInter_OnAdImpressionRecorded();
  void RewardedInter_OnAdClicked();
  void RewardedInter_OnAdFullScreenContentFailed(const ads::AdError& error);
  void RewardedInter_OnAdPaid(const ads::AdValue& adValue);

  // app-open
  void OnAppOpenLoaded(std::shared_ptr<ads::AppOpenAd> ad, const ads::LoadAdError* error);
  bool IsAdAvailable() const;
  void DestroyAppOpenAd();
  void RegisterAppOpenEventHandlers(ads::AppOpenAd& appOpen);
  void UnRegisterAppClosedEventHandlers(ads::AppOpenAd& appOpen);
  void AppOpen_OnAdPaid(const ads::AdValue& obj);
  void AppOpen_OnAdImpressionRecorded();
  void AppOpen_OnAdFullScreenContentOpened();
  void AppOpen_OnAdFullScreenContentFailed(const ads::AdError& obj);
  void AppOpen_OnAdFullScreenContentClosed();
  void AppOpen_OnAdClicked();

  // The unit of a format: the test id in a development build, the live one otherwise.
  const std::string& UnitFor(const std::string& testId, const std::string& liveId) const {
    return isDebugBuild_ ? testId : liveId;
  }

  bool isRequestedBannerAdmob = false;
  bool isRequestedMrecAdmob = false;
  bool isMrecAdmobShowed = false;
  bool isRewardedAdRequested = false;
  bool isRewardSuccess = false;

 public:
  bool IsIntersitialLoadedAdmob = false;
  bool IsPriorityIntersitialLoadedAdmob = false;

 private:
  bool isIntersitialRequested = false;
  bool isPriorityIntersitialRequested = false;
  bool isAppOPenShowingAd = false;
  ads::AdSize AdSizeBanner;
  std::shared_ptr<ads::BannerView> bannerView;
  std::shared_ptr<ads::BannerView> mrecViewAdmob;
  std::shared_ptr<ads::InterstitialAd> interstitialAd;
  std::shared_ptr<ads::InterstitialAd> priority_interstitialAd;
  std::shared_ptr<ads::RewardedInterstitialAd> rewardedInterstitialAd;
  std::string NPA;
  bool isDebugBuild_ = false;
  std::shared_ptr<ads::RewardedAd> rewardedAd;
  const std::chrono::hours APPOPEN_TIMEOUT;
  std::chrono::system_clock::time_point appOpenExpireTime;
  // Whose commonIds dataContainer() reads.
  engine::Ref<TavrinSDK> dataOwner_;
  std::shared_ptr<ads::AppOpenAd> appOpenAd;
  bool isRewardedInterRequested = false;
};

}  // namespace game
