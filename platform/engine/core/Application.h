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

  // A scene that refused its content says so here (the first refusal of the run is kept), so
  // that a scripted run can end non-zero although the game itself goes on to its error screen.
  static void ReportRefusedContent(std::string message);
  static const std::string& refusedContent();
  static void ClearRefusedContent();

  static bool isDevelopmentBuild();
  static void SetDevelopmentBuild(bool dev);

  // The platform's desktop opener (xdg-open, started without a shell).
  static bool OpenWithDesktop(const std::string& url);
};

}  // namespace engine
