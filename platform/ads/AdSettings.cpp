/*
 * Turns settings text into the numbers and choices the house network runs on. At load, the JSON
 * tree is flattened into the same key and value text that run-time changes use, so both routes go
 * through NetworkSettings::Apply and get the same checks. Apply handles the network-wide keys
 * itself and passes the rest to ApplyFormatKey, for one format or for each in turn. Errors travel
 * back as text, with an empty string meaning success.
 */
#include "platform/ads/AdSettings.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <optional>

#include "platform/engine/content/Content.h"
#include "platform/engine/core/CharConv.h"
#include "platform/engine/core/Log.h"

namespace ads {

namespace {

constexpr std::string_view kKeyList =
    "latency, fill, loadError, showError, watchSeconds, closeAfter, expireSeconds (each also as "
    "FORMAT.KEY with FORMAT one of banner, interstitial, rewarded, rewardedInterstitial, "
    "appOpen), initLatency, adapters";

// The whole text has to be a finite number: "2.5" passes, while "2.5s" fails because parsing stops
// before the end. Infinity and NaN are refused here so that the callers' range checks and later
// time comparisons can rely on ordinary values.
std::optional<double> ParseNumber(std::string_view text) {
  double v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = engine::FromChars(text.data(), end, v);
  if (ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<double> ParseSeconds(std::string_view text) {
  std::optional<double> v = ParseNumber(text);
  if (!v || *v < 0) return std::nullopt;
  return v;
}

// Compares against AdFormatName, so spelling and case must match exactly, and the loop relies on
// the enum values running from 0 to kAdFormatCount - 1 without gaps.
std::optional<AdFormat> ParseFormat(std::string_view name) {
  for (int i = 0; i < kAdFormatCount; ++i) {
    auto f = static_cast<AdFormat>(i);
    if (AdFormatName(f) == name) return f;
  }
  return std::nullopt;
}

// Lets "none" stand for an empty value, which clears an error message or the adapter list.
bool IsNone(std::string_view text) {
  return text.empty() || text == "none";
}

// "HouseAds=1,Partner=0": adapter names with their start-up states.
std::optional<std::map<std::string, AdapterStatus>> ParseAdapters(std::string_view text,
                                                                  std::string* why) {
  std::map<std::string, AdapterStatus> out;
  if (IsNone(text)) return out;
  size_t start = 0;
  // The test is <= so that a trailing comma leads to one more, empty item, which is refused: for
  // "A=1," the size is 4 and start becomes 4.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string_view item = text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    size_t eq = item.find('=');
    // For "HouseAds=1" eq is 8 and the size is 10, so exactly one character follows the sign. The
    // size test comes before item[eq + 1] is read, which keeps "HouseAds=" from reading past its
    // end.
    if (eq == std::string_view::npos || eq == 0 || eq + 2 != item.size() ||
        (item[eq + 1] != '0' && item[eq + 1] != '1')) {
      *why = fmt::format("\"{}\" is not NAME=0 or NAME=1", item);
      return std::nullopt;
    }
    AdapterStatus s;
    s.InitializationState = item[eq + 1] == '1' ? AdapterState::Ready : AdapterState::NotReady;
    s.Description = s.InitializationState == AdapterState::Ready ? "Ready" : "Not ready";
    out[std::string(item.substr(0, eq))] = s;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

// Each branch validates before it assigns, so s is untouched when an error comes back. For
// "rewarded.fill", name is that full key and appears only in messages, while key is "fill" and
// selects the branch.
std::string ApplyFormatKey(FormatSettings& s, std::string_view name, std::string_view key,
                           std::string_view value) {
  if (key == "latency") {
    auto v = ParseSeconds(value);
    if (!v) return fmt::format("ads {}: \"{}\" is not a number of seconds >= 0", name, value);
    s.latency = *v;
  } else if (key == "fill") {
    std::optional<double> v;
    if (value == "true")
      v = 1.0;
    else if (value == "false")
      v = 0.0;
    else
      v = ParseNumber(value);
    if (!v || *v < 0 || *v > 1)
      return fmt::format("ads {}: \"{}\" is not a fill rate from 0 to 1, true or false", name,
                         value);
    s.fill = *v;
  } else if (key == "loadError") {
    s.loadError = IsNone(value) ? std::string() : std::string(value);
  } else if (key == "showError") {
    s.showError = IsNone(value) ? std::string() : std::string(value);
  } else if (key == "watchSeconds") {
    auto v = ParseSeconds(value);
    if (!v) return fmt::format("ads {}: \"{}\" is not a number of seconds >= 0", name, value);
    s.watchSeconds = *v;
  } else if (key == "closeAfter") {
    // "end" and "never" leave closeAfterSeconds alone, since it is read only with Close::After.
    if (value == "end") {
      s.close = FormatSettings::Close::AtEnd;
    } else if (value == "never") {
      s.close = FormatSettings::Close::Never;
    } else {
      auto v = ParseSeconds(value);
      if (!v)
        return fmt::format("ads {}: \"{}\" is not end, never or a number of seconds >= 0", name,
                           value);
      s.close = FormatSettings::Close::After;
      s.closeAfterSeconds = *v;
    }
  } else if (key == "expireSeconds") {
    // "never" is stored as 0, so a plain 0 also means that a loaded ad does not expire.
    auto v = value == "never" ? std::optional<double>(0.0) : ParseSeconds(value);
    if (!v)
      return fmt::format("ads {}: \"{}\" is not never or a number of seconds >= 0", name, value);
    s.expireSeconds = *v;
  } else {
    return fmt::format("ads: unknown setting \"{}\"; the settings are {}", name, kKeyList);
  }
  return {};
}

// A JSON value as the text a driver line would give for it.
std::optional<std::string> ScalarText(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  if (v.is_number()) return fmt::format("{}", v.get<double>());
  return std::nullopt;
}

}  // namespace

std::string NetworkSettings::Apply(std::string_view key, std::string_view value) {
  if (key == "initLatency") {
    auto v = ParseSeconds(value);
    if (!v) return fmt::format("ads initLatency: \"{}\" is not a number of seconds >= 0", value);
    initLatency = *v;
    return {};
  }
  if (key == "adapters") {
    std::string why;
    auto a = ParseAdapters(value, &why);
    if (!a) return fmt::format("ads adapters: {}; give NAME=0|1 pairs separated by commas", why);
    adapters = std::move(*a);
    return {};
  }
  size_t dot = key.find('.');
  if (dot != std::string_view::npos) {
    std::optional<AdFormat> f = ParseFormat(key.substr(0, dot));
    if (!f)
      return fmt::format("ads: unknown format \"{}\" in setting \"{}\"; the settings are {}",
                         key.substr(0, dot), key, kKeyList);
    return ApplyFormatKey(For(*f), key, key.substr(dot + 1), value);
  }
  // Checked on a copy first, so that a bad value leaves every format as it was.
  FormatSettings probe = formats[0];
  if (std::string e = ApplyFormatKey(probe, key, key, value); !e.empty()) return e;
  // The value passed on the probe, so it cannot fail here and the results need no check. This
  // overwrites whatever a format-specific key had set before.
  for (FormatSettings& s : formats) ApplyFormatKey(s, key, key, value);
  return {};
}

void NetworkSettings::ApplyJson(const engine::ContentNode& network,
                                std::vector<std::string>* problems) {
  const nlohmann::json* j = network.raw();
  if (!j) return;
  if (!j->is_object()) {
    problems->push_back(fmt::format("{}: is not an object", network.place()));
    return;
  }
  auto apply = [&](const std::string& key, const nlohmann::json& v, const std::string& place) {
    std::optional<std::string> text;
    if (key == "adapters" && v.is_object()) {
      // An object such as {"HouseAds": 1, "Partner": 0} becomes "HouseAds=1,Partner=0". A state
      // that is not a number is written as JSON, so true becomes "HouseAds=true", which
      // ParseAdapters refuses.
      std::string joined;
      for (auto& [name, state] : v.items()) {
        if (!joined.empty()) joined += ',';
        joined += name + "=" +
                  (state.is_number() ? fmt::format("{}", state.get<double>()) : state.dump());
      }
      text = joined;
    } else {
      text = ScalarText(v);
    }
    std::string e = text ? Apply(key, *text)
                         : fmt::format("ads {}: a {} is not a value for it", key, v.type_name());
    if (!e.empty()) problems->push_back(fmt::format("{}: {}", place, e));
  };
  for (auto& [key, v] : j->items()) {
    std::string place = network.place() + "/" + key;
    // An object under a format name is opened up: {"rewarded": {"fill": 0}} applies
    // "rewarded.fill". An object under another name goes to apply whole, where only "adapters"
    // accepts one.
    if (v.is_object() && ParseFormat(key)) {
      for (auto& [inner, iv] : v.items()) apply(key + "." + inner, iv, place + "/" + inner);
    } else {
      apply(key, v, place);
    }
  }
}

std::filesystem::path SettingsFile() {
  return engine::ContentDir() / "settings.json";
}

NetworkSettings LoadNetworkSettings(const std::filesystem::path& file) {
  NetworkSettings settings;
  std::error_code ec;
  // The error_code overload does not throw; a path that cannot be examined counts as not found.
  if (!std::filesystem::exists(file, ec)) {
    engine::Log::Warning("ads: {} not found; the house network keeps its built-in settings",
                         file.string());
    return settings;
  }
  std::string error;
  std::unique_ptr<engine::ContentDoc> doc = engine::ContentDoc::Load(file, &error);
  if (!doc) {
    engine::Log::Warning("ads: {}; the house network keeps its built-in settings", error);
    return settings;
  }
  engine::ContentNode adsNode = doc->Root().Child("ads", true);
  std::vector<std::string> problems;
  if (adsNode.exists() && !adsNode.IsObject()) problems.push_back("/ads: is not an object");
  engine::ContentNode network = adsNode.Child("network", true);
  settings.ApplyJson(network, &problems);
  for (const std::string& p : problems)
    engine::Log::Warning("ads: {}: {}; that setting keeps its built-in value", file.string(), p);
  return settings;
}

}  // namespace ads
