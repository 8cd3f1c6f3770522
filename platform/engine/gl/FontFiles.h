#pragma once
// Where the UI font comes from. The desktop looks in the font folders of the common Linux
// distributions (no fontconfig); an Android build replaces UiFontCandidates() and
// UiBoldFontCandidates() with the fonts in its assets, which ReadFontFile reads the same way,
// since SDL opens asset paths there.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class FontAtlas;

// $KC_FONT when set, then DejaVu Sans where Debian, Fedora and Arch put it.
std::vector<std::string> UiFontCandidates();
// Its bold weight: $KC_FONT_BOLD when set, then DejaVu Sans Bold in the same places.
std::vector<std::string> UiBoldFontCandidates();

// The bytes of the first candidate that can be read, and its path in *from. Empty, with *error
// naming every place tried, when none can.
std::vector<uint8_t> ReadFontFile(const std::vector<std::string>& candidates, std::string* from,
                                  std::string* error);

// The UI's atlas from the first readable font of each list. Without a usable bold weight the
// atlas has the regular one only, and a warning says so: bold labels are then drawn regular.
// Null, with *error, only when the regular weight cannot be had.
std::unique_ptr<FontAtlas> LoadUiFont(const std::vector<std::string>& regular,
                                      const std::vector<std::string>& bold, std::string* error);

}  // namespace engine
