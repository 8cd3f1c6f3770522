/*
 * Finds font files on disk and builds the UI atlas from them. A candidate list is tried in order
 * until one file reads in full, and its bytes go to FontAtlas::Create. LoadUiFont first tries both
 * weights together and falls back to the regular one, so a failing bold face costs only the bold
 * look.
 */
#include "platform/engine/gl/FontFiles.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/engine/core/Log.h"
#include "platform/engine/gl/FontAtlas.h"

namespace engine {

namespace {

std::vector<std::string> Candidates(const char* variable, const char* file) {
  std::vector<std::string> out;
  // The variable holds a full path, so the file name is not appended; an empty value counts as
  // unset.
  if (const char* env = std::getenv(variable); env && *env) out.emplace_back(env);
  for (const char* folder :
       {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu/",
        "/usr/share/fonts/dejavu-sans-fonts/", "/usr/share/fonts/TTF/", "/usr/local/share/fonts/"})
    out.push_back(std::string(folder) + file);
  return out;
}

}  // namespace

std::vector<std::string> UiFontCandidates() {
  return Candidates("KC_FONT", "DejaVuSans.ttf");
}

std::vector<std::string> UiBoldFontCandidates() {
  return Candidates("KC_FONT_BOLD", "DejaVuSans-Bold.ttf");
}

std::vector<uint8_t> ReadFontFile(const std::vector<std::string>& candidates, std::string* from,
                                  std::string* error) {
  std::string tried;
  for (const std::string& path : candidates) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) {
      tried += (tried.empty() ? "" : ", ") + path;
      continue;
    }
    // SDL reports an unknown size as a negative number, which the size test below rejects.
    const Sint64 size = SDL_RWsize(rw);
    std::vector<uint8_t> bytes;
    // A font is well under 64 MB; anything else there is not the file we are after.
    if (size > 0 && size < (64 << 20)) {
      bytes.resize(static_cast<size_t>(size));
      // With an item size of 1 the result counts bytes; a short read drops the data, so a
      // truncated font moves on to the next candidate.
      if (SDL_RWread(rw, bytes.data(), 1, bytes.size()) != bytes.size()) bytes.clear();
    }
    SDL_RWclose(rw);
    if (!bytes.empty()) {
      *from = path;
      return bytes;
    }
    tried += (tried.empty() ? "" : ", ") + path + " (unreadable)";
  }
  *error = "no UI font found (tried " + (tried.empty() ? std::string("nothing") : tried) +
           "); install fonts-dejavu-core or set KC_FONT to a .ttf file";
  return {};
}

std::unique_ptr<FontAtlas> LoadUiFont(const std::vector<std::string>& regular,
                                      const std::vector<std::string>& bold, std::string* error) {
  std::string from, boldFrom, unused;
  std::vector<uint8_t> ttf = ReadFontFile(regular, &from, error);
  if (ttf.empty()) return nullptr;
  std::string why;
  // A missing bold file goes to a throwaway string, because *error is for the caller only when
  // loading fails as a whole.
  if (std::vector<uint8_t> boldTtf = ReadFontFile(bold, &boldFrom, &unused); boldTtf.empty()) {
    std::string tried;
    for (const std::string& path : bold) tried += (tried.empty() ? "" : ", ") + path;
    why =
        "no bold font file found (tried " + (tried.empty() ? std::string("nothing") : tried) + ")";
  } else {
    // Create takes its bytes over even when it fails, so the regular-only attempt below needs the
    // original kept.
    std::vector<uint8_t> copy = ttf;
    if (auto atlas = FontAtlas::Create(std::move(copy), std::move(boldTtf), &why)) return atlas;
    why = "bold font \"" + boldFrom + "\": " + why;
  }
  auto atlas = FontAtlas::Create(std::move(ttf), error);
  if (!atlas) {
    *error = "font \"" + from + "\": " + *error;
    return nullptr;
  }
  // Both ways here have filled why: no bold file was found, or the atlas with both weights failed.
  Log::Warning("UI: {}; bold text is drawn in the regular weight", why);
  return atlas;
}

}  // namespace engine
