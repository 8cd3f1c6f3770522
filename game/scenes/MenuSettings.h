#pragma once
// The menus' settings from content/settings.json ("menus"): the consent switch, the splash
// delay, the privacy-policy and store pages, the main menu's links and our consent test devices.

#include <filesystem>
#include <string>
#include <vector>

namespace game {

struct MenuSettings {
  struct Link {
    std::string caption;
    std::string url;
  };

  bool disableGoogleGdpr = true;
  float loadingDelay = 2;
  std::string privacyPolicy;
  std::string storePage;
  std::vector<Link> links;
  // Empty keeps the boot scene's own list.
  std::vector<std::string> testDeviceIds;

  // A missing file or object keeps the built-in values; each problem is logged as a warning
  // naming the file and the place, and that value keeps its built-in one.
  static MenuSettings Load(const std::filesystem::path& file);
  // content/settings.json, read once per run.
  static const MenuSettings& Get();
};

}  // namespace game
