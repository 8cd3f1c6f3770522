#pragma once

namespace app {
class ScriptDriver;

// The commands and prints that the layers and the game give the driver: touch, joystick, app
// background/foreground, ads, consent, analytics, reach and print events.
void AddPlatformCommands(ScriptDriver& driver);
}  // namespace app
