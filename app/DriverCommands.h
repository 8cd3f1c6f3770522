#pragma once

namespace app {
class ScriptDriver;

// The commands and prints that the platform layers give the driver: analytics settings and the
// received events (ads, consent, input and app state join them as those layers arrive).
void AddPlatformCommands(ScriptDriver& driver);
}  // namespace app
