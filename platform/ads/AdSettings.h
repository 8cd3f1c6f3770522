#pragma once
// The house-ad network's settings: how long a request takes, how often it is filled, which
// loads and shows fail, how long a full-screen ad plays and when the player closes it. Read from
// the "ads" → "network" object of content/settings.json and changed at run time with
// Apply(key, value), which is what the headless driver's `ads KEY VALUE` reaches.
//
// Keys: latency, fill, loadError, showError, watchSeconds, closeAfter, expireSeconds apply to
// every format, or to one when prefixed with its name ("rewarded.fill 0"); initLatency and
// adapters apply to the network.

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/AdTypes.h"

namespace engine {
class ContentNode;
}

namespace ads {

struct FormatSettings {
  enum class Close { AtEnd, Never, After };

  // Real seconds from a request to its answer.
  double latency = 0.5;
  // The share of requests that get an ad, 0 to 1; the rest answer "No fill.".
  double fill = 1.0;
  // When not empty, every load fails with this message.
  std::string loadError;
  // When not empty, every show fails with this message.
  std::string showError;
  // How long a full-screen ad plays; a rewarded ad pays only once it has played this long.
  double watchSeconds = 5.0;
  // When the player closes a full-screen ad: as soon as it ends, never by itself (only through
  // CloseShowingAd), or closeAfterSeconds after it opened, which may be before its end.
  Close close = Close::AtEnd;
  double closeAfterSeconds = 0.0;
  // A loaded ad that was not shown within this many seconds can no longer be shown; 0: never.
  double expireSeconds = 3600.0;
};

struct NetworkSettings {
  // Real seconds from Initialize to its completion.
  double initLatency = 0.2;
  // What the start-up reports for each mediation adapter.
  std::map<std::string, AdapterStatus> adapters = {
      {"HouseAds", AdapterStatus{AdapterState::Ready, "Kitchen Courier house ads", 0}}};
  std::array<FormatSettings, kAdFormatCount> formats{};

  FormatSettings& For(AdFormat f) { return formats[static_cast<size_t>(f)]; }
  const FormatSettings& For(AdFormat f) const { return formats[static_cast<size_t>(f)]; }

  // Returns an error text naming the key or the value, empty on success; nothing changes on an
  // error.
  std::string Apply(std::string_view key, std::string_view value);
  // Every key the network's "network" object of the settings file holds, applied in turn. Each
  // problem (named by its place in the file) is added to `problems`; the other keys still apply.
  void ApplyJson(const engine::ContentNode& network, std::vector<std::string>* problems);
};

// The settings of content/settings.json ("ads" → "network") over the built-in ones. A missing
// file or object keeps the built-in settings; every problem is logged as a warning naming the
// file and the key, and that key keeps its built-in value.
NetworkSettings LoadNetworkSettings(const std::filesystem::path& file);
// content/settings.json in the content folder.
std::filesystem::path SettingsFile();

}  // namespace ads
