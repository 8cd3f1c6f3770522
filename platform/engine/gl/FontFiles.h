#pragma once
// Where the UI font comes from. The desktop looks in the font folders of the common Linux
// distributions (no fontconfig); an Android build replaces UiFontCandidates() with the font in its
// assets, which ReadFontFile reads the same way, since SDL opens asset paths there.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// $KC_FONT when set, then DejaVu Sans where Debian, Fedora and Arch put it.
std::vector<std::string> UiFontCandidates();

// The bytes of the first candidate that can be read, and its path in *from. Empty, with *error
// naming every place tried, when none can.
std::vector<uint8_t> ReadFontFile(const std::vector<std::string>& candidates, std::string* from,
                                  std::string* error);

}  // namespace engine
