/*
 * Reads the "menus" object of a JSON settings file into a MenuSettings that starts from its
 * built-in values. Load opens the document, then reads one value at a time and compares the
 * document's error count before and after, so a value is taken over only if reading it added no
 * error. The collected errors are logged at the end, after every value has had its turn. Get runs
 * Load once and hands out the same object afterwards.
 */
#include "game/scenes/MenuSettings.h"

#include <memory>

#include "platform/engine/content/Content.h"
#include "platform/engine/core/Log.h"

namespace game {

MenuSettings MenuSettings::Load(const std::filesystem::path& file) {
  MenuSettings out;
  std::string error;
  std::unique_ptr<engine::ContentDoc> doc = engine::ContentDoc::Load(file, &error);
  if (!doc) {
    engine::Log::Warning("menus: {}; using the built-in settings", error);
    return out;
  }
  engine::ContentNode menus = doc->Root().Child("menus", true);
  if (!menus.exists()) return out;
  // Each value is read on its own, so one bad value keeps only its own default.
  auto fine = [&](size_t before) { return doc->errors().size() == before; };
  size_t n = doc->errors().size();
  if (bool v = menus.Bool("disableGoogleGdpr", out.disableGoogleGdpr); fine(n))
    out.disableGoogleGdpr = v;
  n = doc->errors().size();
  // An absent delay is skipped, so the built-in 2 stays; a present one is read with the bounds 2
  // and 10.
  if (menus.Has("loadingDelay")) {
    float v = menus.FloatIn("loadingDelay", 2, 10);
    if (fine(n)) out.loadingDelay = v;
  }
  n = doc->errors().size();
  if (std::string v = menus.String("privacyPolicy", ""); fine(n)) out.privacyPolicy = v;
  n = doc->errors().size();
  if (std::string v = menus.String("storePage", ""); fine(n)) out.storePage = v;
  for (const engine::ContentNode& link : menus.Array("links", true)) {
    // The count is taken anew for each link: an error in its caption or address drops that link
    // whole and leaves the others in the list.
    n = doc->errors().size();
    Link l{link.String("caption"), link.String("url")};
    if (fine(n)) out.links.push_back(std::move(l));
  }
  for (const engine::ContentNode& id :
       menus.Child("consentDebug", true).Array("testDeviceIds", true)) {
    const nlohmann::json* raw = id.raw();
    if (raw && raw->is_string() && raw->get<std::string>().size() == 32)
      out.testDeviceIds.push_back(raw->get<std::string>());
    else
      id.Fail("a test device id is a string of 32 hexadecimal digits");
  }
  for (const std::string& e : doc->errors())
    engine::Log::Warning("menus: {}; that value keeps its built-in setting", e);
  return out;
}

const MenuSettings& MenuSettings::Get() {
  // The first call fixes the folder and the values; later changes to the file show only in the
  // next run.
  static const MenuSettings settings = Load(engine::ContentDir() / "settings.json");
  return settings;
}

}  // namespace game
