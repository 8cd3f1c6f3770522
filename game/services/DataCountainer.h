#pragma once
// The ad-unit ids of every format, test and live. Test ids are the house network's own; live ids
// come from content/settings.json ("ads" → "units"). A development build loads with the test id.

#include <filesystem>
#include <string>

#include "platform/engine/core/Registry.h"

namespace game {

struct DataCountainer {
  // Test units of the house-ad network: publisher part, slash, ten-digit unit number.
  static constexpr const char* kHouseBannerTestId = "kc-app-pub-7700000000000001/1000000001";
  static constexpr const char* kHouseInterTestId = "kc-app-pub-7700000000000001/1000000002";
  static constexpr const char* kHouseRewardTestId = "kc-app-pub-7700000000000001/1000000003";
  static constexpr const char* kHouseAppOpenTestId = "kc-app-pub-7700000000000001/1000000004";
  static constexpr const char* kHouseRewardedInterTestId = "kc-app-pub-7700000000000001/1000000005";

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

  // The ids of content/settings.json ("ads" → "units" → FORMAT → "test" / "live") over the
  // built-in ones. A missing file or entry keeps the built-in id; a malformed id is logged with
  // its place in the file and also keeps the built-in one (an empty live id is allowed: that
  // format then never loads).
  static DataCountainer FromSettingsFile();
  static DataCountainer FromSettingsFile(const std::filesystem::path& file);

  // Registers the eleven ids as PREFIX.NAME fields of an owner type.
  template <class T, class Get>
  static void DescribeIn(engine::TypeBuilder<T>& t, const std::string& prefix, Get get) {
    auto field = [&](const char* name, std::string DataCountainer::*m) {
      t.Getter(prefix + "." + name, [get, m](const T& owner) { return get(owner).*m; });
    };
    field("BannerAdmobTestID", &DataCountainer::BannerAdmobTestID);
    field("MrecAdmobTestID", &DataCountainer::MrecAdmobTestID);
    field("InterAdmobTestID", &DataCountainer::InterAdmobTestID);
    field("RewardAdmobTestID", &DataCountainer::RewardAdmobTestID);
    field("AppOpenAdmobTestID", &DataCountainer::AppOpenAdmobTestID);
    field("RewardedInterstitialAdmobTestID", &DataCountainer::RewardedInterstitialAdmobTestID);
    field("bannerAdmobID", &DataCountainer::bannerAdmobID);
    field("priority_interAdmobID", &DataCountainer::priority_interAdmobID);
    field("rewardAdmobID", &DataCountainer::rewardAdmobID);
    field("appOpenAdmobID", &DataCountainer::appOpenAdmobID);
    field("rewardedInterAdmobID", &DataCountainer::rewardedInterAdmobID);
  }
};

}  // namespace game
