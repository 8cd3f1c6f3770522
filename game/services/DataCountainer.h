#pragma once
// The ad-unit ids of every format, test and live. Test ids are the house network's own; live ids
// come from content/settings.json ("ads" → "units"). A development build loads with the test id.

#include <string>

namespace game {

struct DataCountainer {
  // Test units of the house-ad network: publisher part, slash, ten-digit unit number.
  static constexpr const char* kHouseBannerTestId = "kc-app-pub-7700000000000001/1000000001";
  static constexpr const char* kHouseInterTestId = "kc-app-pub-7700000000000001/1000000002";
  static constexpr const char* kHouseRewardTestId = "kc-app-pub-7700000000000001/1000000003";
  static constexpr const char* kHouseAppOpenTestId = "kc-app-pub-7700000000000001/1000000004";
  static constexpr const char* kHouseRewardedInterTestId =
      "kc-app-pub-7700000000000001/1000000005";

  std::string BannerAdmobTestID = kHouseBannerTestId;
  // Kept for the scenes' medium rectangles; no load reads it.
  std::string MrecAdmobTestID = kHouseBannerTestId;
  std::string InterAdmobTestID = kHouseInterTestId;
  std::string RewardAdmobTestID = kHouseRewardTestId;
  std::string AppOpenAdmobTestID = kHouseAppOpenTestId;
  std::string RewardedInterstitialAdmobTestID = kHouseRewardedInterTestId;

  std::string bannerAdmobID;
  std::string priority_interAdmobID;
  std::string rewardAdmobID;
  std::string appOpenAdmobID;
  std::string rewardedInterAdmobID;
};

}  // namespace game
