#pragma once
// What the game asks of the application around it: links, quitting, the build kind.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Application {
 public:
  // Opens a web address in the player's browser. Only http, https and market links are opened;
  // anything else is refused with a warning. Never goes through a shell.
  static bool OpenURL(std::string_view url);
  // Who opens links: the windowed app installs the desktop opener; headless runs only record.
  static void SetUrlOpener(std::function<bool(const std::string&)> opener);
  static const std::vector<std::string>& openedURLs();

  static void Quit();
  static bool quitRequested();
  static void ResetQuit();

  static bool isDevelopmentBuild();
  static void SetDevelopmentBuild(bool dev);

  // The platform's desktop opener (xdg-open, started without a shell).
  static bool OpenWithDesktop(const std::string& url);
};

}  // namespace engine
