#include "app/DriverCommands.h"

#include <fmt/format.h>

#include "app/ScriptDriver.h"
#include "game/play/Reach.h"
#include "platform/ads/MobileAds.h"
#include "platform/analytics/Analytics.h"
#include "platform/consent/Consent.h"
#include "platform/engine/audio/AudioSystem.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Registry.h"
#include "platform/engine/input/Input.h"
#include "platform/joystick/Joystick.h"

namespace app {

namespace {
// The layers' own messages mostly start with their name already ("ads initLatency: ...").
std::string Prefixed(std::string_view name, const std::string& err) {
  if (err.empty() || err.starts_with(name)) return err;
  return fmt::format("{}: {}", name, err);
}

// KEY VALUE commands that hand their pair to a layer's ApplySetting.
template <class Apply>
ScriptDriver::Command SettingCommand(const char* name, Apply apply) {
  return [name, apply](const std::vector<std::string>& a) -> std::string {
    if (a.size() != 2) return fmt::format("{} expects: {} KEY VALUE", name, name);
    return Prefixed(name, apply(a[0], a[1]));
  };
}

std::string Touch(const std::vector<std::string>& a) {
  const char* form = "touch expects: touch down|move|up|cancel ID X Y (screen pixels)";
  engine::Input::Finger action;
  if (a.size() != 4 || !engine::Input::ParseFingerAction(a[0], &action)) return form;
  engine::Value id, x, y;
  if (!engine::ParseArg(engine::ArgKind::Int, a[1], &id).empty() ||
      !engine::ParseArg(engine::ArgKind::Float, a[2], &x).empty() ||
      !engine::ParseArg(engine::ArgKind::Float, a[3], &y).empty())
    return form;
  const int finger = static_cast<int>(std::get<int64_t>(id));
  if (finger < 0 || finger > 9) return fmt::format("touch: finger id {} is not 0 to 9", finger);
  engine::Input::InjectFinger(finger, action, static_cast<float>(std::get<double>(x)),
                              static_cast<float>(std::get<double>(y)));
  return {};
}

// A key held or let go, by its name (Escape, Back, Return, W, Left...), as the keyboard or a
// phone's back key gives it.
std::string Key(const std::vector<std::string>& a) {
  const char* form = "key expects: key down|up NAME (Escape, Back, Return, W, Left...)";
  if (a.size() != 2 || (a[0] != "down" && a[0] != "up")) return form;
  engine::KeyCode key{};
  if (!engine::ParseKeyCode(a[1], &key)) return fmt::format("key: \"{}\" is not a key name", a[1]);
  engine::Input::InjectKey(key, a[0] == "down");
  return {};
}

// What a phone does when the game leaves the screen and comes back: fingers and keys let go,
// sound stops, components hear it, and no frame runs until it returns.
std::string AppState(ScriptDriver& driver, const std::vector<std::string>& a) {
  if (a.size() != 1 || (a[0] != "background" && a[0] != "foreground"))
    return "app expects: app background|foreground";
  const bool away = a[0] == "background";
  if (away == driver.suspended()) return {};
  engine::Engine& e = driver.engine();
  if (away) engine::Input::ReleaseAll();
  e.System<engine::AudioSystem>().SetPaused(away);
  driver.SetSuspended(away);
  e.SendApplicationPause(away);
  return {};
}
}  // namespace

// Holds the on-screen joystick as a thumb would; 0 0 lets go.
std::string HoldJoystick(ScriptDriver& driver, const std::vector<std::string>& a) {
  const char* form = "joystick expects: joystick H V, each from -1 to 1";
  engine::Value h, v;
  if (a.size() != 2 || !engine::ParseArg(engine::ArgKind::Float, a[0], &h).empty() ||
      !engine::ParseArg(engine::ArgKind::Float, a[1], &v).empty())
    return form;
  const double x = std::get<double>(h), y = std::get<double>(v);
  if (x < -1 || x > 1 || y < -1 || y > 1) return form;
  auto* stick = driver.engine().FindObjectOfType<joystick::Joystick>();
  if (!stick) return "joystick: there is no active joystick in the loaded scenes";
  if (x == 0 && y == 0) {
    stick->ReleaseScriptedHold();
  } else {
    stick->SetScriptedHold(static_cast<float>(x), static_cast<float>(y));
  }
  return {};
}

// `ads KEY VALUE` changes the house network; `ads close now` is the player closing the
// full-screen ad on screen.
std::string Ads(const std::vector<std::string>& a) {
  if (a.size() != 2) return "ads expects: ads KEY VALUE, or ads close now";
  if (a[0] == "close") {
    if (a[1] != "now") return "ads expects: ads close now";
    return ads::CloseShowingAd() ? std::string() : "ads close: no full-screen ad is showing";
  }
  return Prefixed("ads", ads::ApplySetting(a[0], a[1]));
}

void AddPlatformCommands(ScriptDriver& driver) {
  driver.AddCommand("ads", Ads);
  driver.AddCommand("reach", [](const std::vector<std::string>& a) -> std::string {
    if (!a.empty()) return "reach expects: reach";
    return game::Reach();
  });
  driver.AddCommand(
      "joystick", [&driver](const std::vector<std::string>& a) { return HoldJoystick(driver, a); });
  driver.AddCommand("touch", Touch);
  driver.AddCommand("key", Key);
  driver.AddCommand("app",
                    [&driver](const std::vector<std::string>& a) { return AppState(driver, a); });
  driver.AddCommand("consent",
                    SettingCommand("consent", [](const std::string& k, const std::string& v) {
                      return consent::ApplySetting(k, v);
                    }));
  driver.AddCommand("analytics",
                    SettingCommand("analytics", [](const std::string& k, const std::string& v) {
                      return analytics::ApplySetting(k, v);
                    }));
  driver.AddPrint(
      "events", [](const std::vector<std::string>& a, nlohmann::ordered_json* out) -> std::string {
        if (!a.empty()) return "print events expects: print events";
        *out = {{"events", analytics::ReceivedEvents()}};
        return {};
      });
}

}  // namespace app
