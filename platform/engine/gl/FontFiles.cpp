#include "platform/engine/gl/FontFiles.h"

#include <SDL.h>

#include <cstdlib>

namespace engine {

std::vector<std::string> UiFontCandidates() {
  std::vector<std::string> out;
  if (const char* env = std::getenv("KC_FONT"); env && *env) out.emplace_back(env);
  for (const char* p :
       {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/dejavu-sans-fonts/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf",
        "/usr/local/share/fonts/DejaVuSans.ttf"})
    out.emplace_back(p);
  return out;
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
    const Sint64 size = SDL_RWsize(rw);
    std::vector<uint8_t> bytes;
    // A font is well under 64 MB; anything else there is not the file we are after.
    if (size > 0 && size < (64 << 20)) {
      bytes.resize(static_cast<size_t>(size));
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

}  // namespace engine
