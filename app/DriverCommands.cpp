#include "app/DriverCommands.h"

#include <fmt/format.h>

#include "app/ScriptDriver.h"
#include "platform/analytics/Analytics.h"

namespace app {

namespace {
// KEY VALUE commands that hand their pair to a layer's ApplySetting.
template <class Apply>
ScriptDriver::Command SettingCommand(const char* name, Apply apply) {
  return [name, apply](const std::vector<std::string>& a) -> std::string {
    if (a.size() != 2) return fmt::format("{} expects: {} KEY VALUE", name, name);
    std::string err = apply(a[0], a[1]);
    return err.empty() ? err : fmt::format("{}: {}", name, err);
  };
}
}  // namespace

void AddPlatformCommands(ScriptDriver& driver) {
  driver.AddCommand("analytics", SettingCommand("analytics", [](const std::string& k, const std::string& v) {
                      return analytics::ApplySetting(k, v);
                    }));
  driver.AddPrint("events", [](const std::vector<std::string>& a, nlohmann::ordered_json* out) -> std::string {
    if (!a.empty()) return "print events expects: print events";
    *out = {{"events", analytics::ReceivedEvents()}};
    return {};
  });
}

}  // namespace app
