/*
 * Builds the set of ad-unit ids by laying the values of the settings file over the built-in ones.
 * A missing or unreadable file, or one without a units object, returns the defaults whole. Past
 * that point every id is judged alone, so one bad entry is logged and leaves its neighbours to
 * load normally.
 */
#include "game/services/DataCountainer.h"

#include <fmt/format.h>

#include <set>

#include "platform/ads/AdTypes.h"
#include "platform/engine/content/Content.h"
#include "platform/engine/core/Log.h"

namespace game {

DataCountainer DataCountainer::FromSettingsFile() {
  return FromSettingsFile(engine::ContentDir() / "settings.json");
}

DataCountainer DataCountainer::FromSettingsFile(const std::filesystem::path& file) {
  // Starts with the test ids filled in and the live ids empty, so any early return hands back a
  // usable set.
  DataCountainer ids;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return ids;  // the ads layer reports the missing file
  std::string error;
  std::unique_ptr<engine::ContentDoc> doc = engine::ContentDoc::Load(file, &error);
  if (!doc) return ids;  // and the unreadable one
  engine::ContentNode units = doc->Root().Child("ads", true).Child("units", true);
  if (!units.exists()) return ids;
  if (!units.IsObject()) {
    engine::Log::Warning("ads: {}: {}: expected an object of formats; keeping the built-in ids",
                         file.string(), units.place());
    return ids;
  }
  // Formats already warned about. "banner" is read twice, for test and for live, but a non-object
  // entry should be logged once.
  std::set<std::string> reported;

  // Overwrites out only with an accepted value; every rejection leaves the default in place.
  auto read = [&](const char* format, const char* kind, std::string& out, bool mayBeEmpty) {
    engine::ContentNode entry = units.Child(format, true);
    if (entry.exists() && !entry.IsObject()) {
      if (reported.insert(format).second)
        engine::Log::Warning("ads: {}: {}: expected an object with \"test\" and \"live\" ids",
                             file.string(), entry.place());
      return;
    }
    if (!entry.Has(kind)) return;
    // The Has check must come first: indexing json by an absent key either inserts it or is
    // undefined.
    const nlohmann::json* v = &(*entry.raw())[kind];
    std::string place = entry.place() + "/" + kind;
    if (!v->is_string()) {
      engine::Log::Warning("ads: {}: {}: expected a text, found {}; keeping \"{}\"", file.string(),
                           place, v->type_name(), out);
      return;
    }
    std::string id = v->get<std::string>();
    // Only live ids may be blanked; an empty test id goes on to the format check.
    if (id.empty() && mayBeEmpty) {
      out.clear();
      return;
    }
    if (!ads::IsWellFormedAdUnitId(id)) {
      engine::Log::Warning(
          "ads: {}: {}: \"{}\" is not an ad-unit id (publisher part, slash, ten-digit unit "
          "number, 38 characters); keeping \"{}\"",
          file.string(), place, id, out);
      return;
    }
    out = std::move(id);
  };
  read("banner", "test", ids.BannerAdmobTestID, false);
  read("mrec", "test", ids.MrecAdmobTestID, false);
  read("interstitial", "test", ids.InterAdmobTestID, false);
  read("rewarded", "test", ids.RewardAdmobTestID, false);
  read("appOpen", "test", ids.AppOpenAdmobTestID, false);
  read("rewardedInterstitial", "test", ids.RewardedInterstitialAdmobTestID, false);
  read("banner", "live", ids.bannerAdmobID, true);
  read("interstitial", "live", ids.priority_interAdmobID, true);
  read("rewarded", "live", ids.rewardAdmobID, true);
  read("appOpen", "live", ids.appOpenAdmobID, true);
  read("rewardedInterstitial", "live", ids.rewardedInterAdmobID, true);
  return ids;
}

}  // namespace game
